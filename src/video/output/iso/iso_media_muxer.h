// MP4 and QuickTime MOV with one video and one sound track. Samples go straight into one media data box, and the
// movie box follows it. With a header reserve the movie box lies in front instead, for as long as it fits there, and
// is rewritten every second so that the file plays while it grows.
#pragma once

#include "video/output/iso/iso_track.h"
#include "video/output/movie_output_file.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

class LIsoMediaMuxer : public LMuxer {
public:
    int AddVideoStream(const LVideoStreamFormat& format) override;
    int AddAudioStream(const AudioStreamParams& params) override;

    // When an H.264 or HEVC configuration has start codes, the packets are taken to have them too.
    void SetVideoConfig(ByteSpan config) override { SetConfig(false, config); }
    void SetAudioConfig(ByteSpan config) override { SetConfig(true, config); }

    bool Start() override;
    // A packet of sound is one frame of its codec; it is timed by its number.
    bool WritePacket(const LMediaPacket& packet, int stream) override;
    bool Finish() override;

protected:
    LIsoMediaMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings, IsoMediaFlavor flavor);

private:
    LIsoMediaTrack* FindTrack(bool isAudio);
    int AddTrack(LIsoMediaTrack track);
    void SetConfig(bool isAudio, ByteSpan config);

    void WriteFtyp(ByteWriter& out) const;
    void AddSample(LIsoMediaTrack& track, const LMediaPacket& packet, ByteSpan data);
    bool IsRefreshDue(const LMediaPacket& packet);
    void WriteMdatSize();
    bool WriteIntoReserve(ByteSpan moov);

    LMovieOutputFile& m_file;
    const IsoMediaFlavor m_flavor;
    const CodecId m_videoCodec;
    std::vector<LIsoMediaTrack> m_tracks;
    ByteWriter m_converted;

    uint64_t m_reserveStart = 0;
    uint64_t m_reserveBytes;
    bool m_outgrewReserve = false;
    int64_t m_lastRefreshSecond = 0;
    uint64_t m_mediaStart = 0; // 0 before Start and after Finish
};

class LMp4Muxer final : public LIsoMediaMuxer {
public:
    LMp4Muxer(LMovieOutputFile& file, const LVideoOutputSettings& settings)
        : LIsoMediaMuxer(file, settings, IsoMediaFlavor::Mp4)
    {}
};

class LMovMuxer final : public LIsoMediaMuxer {
public:
    LMovMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings)
        : LIsoMediaMuxer(file, settings, IsoMediaFlavor::QuickTime)
    {}
};

} // namespace tolvane
