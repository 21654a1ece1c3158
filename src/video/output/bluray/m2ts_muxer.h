// Writes a Blu-ray clip: a transport stream of H.264 and LPCM in 192-byte source packets, and its clip information.
// With "M2TS_BDAV" off it writes a plain transport stream of MPEG-2 and AC-3.
#pragma once

#include "video/input/codec_config.h"
#include "video/output/bluray/clip_info.h"
#include "video/output/bluray/ts_packets.h"
#include "video/output/movie_output_file.h"
#include "video/output/stages.h"

#include <deque>

namespace tolvane {

// The time stamp, in 90 kHz ticks, of what is at time 0 in the source.
int64_t GetTransportStreamStartTime(const M2tsOutputSettings& settings);

class LM2tsMuxer final : public LMuxer {
public:
    // The file is open, and outlives the multiplexer. Finish closes it.
    LM2tsMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings);
    ~LM2tsMuxer() override;

    int AddVideoStream(const LVideoStreamFormat& format) override;
    int AddAudioStream(const AudioStreamParams&) override { return kDiscAudioStream; }
    void SetVideoConfig(ByteSpan config) override;
    bool Start() override { return m_file.IsOpen() && m_file.Ok(); }

    // Sound may come ahead of its time: it waits for the pictures.
    bool WritePacket(const LMediaPacket& packet, int stream) override;
    bool Finish() override;

private:
    struct Channel {
        ts::Pid pid;
        int counter = 0;
    };

    struct LTsPesPacket {
        int64_t time; // of decoding
        LByteBuffer bytes;
    };

    LTsPesPacket BuildPes(const LMediaPacket& packet, int stream) const;
    bool WritePicture(const LMediaPacket& packet);
    void WriteSoundBefore(int64_t time);
    void CatchUpTo(int64_t time);
    void WriteTables();
    void WriteDuePcrs(int64_t clock);
    void WriteUnit(Channel& channel, ByteSpan bytes);
    void BeginPacket();
    bool Store();
    bool WriteClipInfo() const;

    LMovieOutputFile& m_file;
    M2tsOutputSettings m_settings;
    ClipInfo m_clip;
    AnnexBConfig m_videoConfig;

    Channel m_video{ts::kVideoPid, 1};
    Channel m_audio{ts::kAudioPid, 1};
    Channel m_graphics{ts::kGraphicsPid};
    int m_tablesCounter = 0;
    std::optional<int64_t> m_tablesTime;
    std::deque<LTsPesPacket> m_waitingSound;

    // At 27 MHz. The arrival clock is that of the next packet, and is also what a PCR states.
    int64_t m_arrivalClock = 0;
    int64_t m_nextPcrClock = 0;

    ByteWriter m_packets; // not in the file yet
    std::optional<bool> m_outcome;
};

} // namespace tolvane
