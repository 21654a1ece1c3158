// A container that libavformat writes, into our output file.
#pragma once

#include "codec/ffmpeg.h"
#include "video/output/movie_output_file.h"
#include "video/output/stages.h"
#include "video/output/subtitle_track.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

class LibavTextStreams;

// The name of libavformat's multiplexer for the settings' container; null when it has none.
const char* FindLibavFormatName(const LVideoOutputSettings& settings);

class LLibavMuxer : public LMuxer {
public:
    // Without a format for the settings, it refuses every stream.
    LLibavMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings);
    ~LLibavMuxer() override;

    // Whether the codecs' headers belong into the container and not into their streams.
    bool WantsGlobalHeaders() const;

    int AddVideoStream(const LVideoStreamFormat& format) override;
    int AddAudioStream(const AudioStreamParams& params) override;
    void SetVideoConfig(ByteSpan config) override { SetConfig(m_video, config); }
    void SetAudioConfig(ByteSpan config) override { SetConfig(m_audio, config); }

    // For an encoder of libavcodec that is open: takes its parameters, its configuration among them.
    int AddStream(const AVCodecContext& encoder);

    // After the video stream. The events are written along with the pictures.
    void AddTextStreams(SubtitleTracks& tracks);

    bool Start() override;
    bool WritePacket(const LMediaPacket& packet, int stream) override;
    bool Finish() override;

protected:
    virtual void SetHeaderOptions(FFmpegOptions& options);
    // Where libavformat's output goes.
    virtual bool WriteBytes(ByteSpan bytes);

    // From before the context is made: a failure of FFmpeg's where an allocation failed meanwhile throws
    // std::bad_alloc.
    const AllocationWatch m_allocations;
    LMovieOutputFile& m_file;
    OutputFormatPtr m_context;
    AVStream* m_video = nullptr;

private:
    struct IoDeleter {
        void operator()(AVIOContext* io) const;
    };

    AVStream* NewStream(AVStream*& slot, AVMediaType type, AVRational timeBase);
    static void SetConfig(AVStream* stream, ByteSpan config);
    bool OpenIo();
    bool Write(const LMediaPacket& packet, int stream);

    const CodecId m_videoCodec;
    const bool m_indexInFront;
    std::unique_ptr<AVIOContext, IoDeleter> m_io;
    AVStream* m_audio = nullptr;
    std::unique_ptr<LibavTextStreams> m_text;
    PacketPtr m_packet = MakePacket();
    bool m_started = false;
};

} // namespace tolvane
