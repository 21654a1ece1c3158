// AVI with H.264 video and MP3 sound of a constant bit rate. The file is a plain AVI 1.0 one while it is small, and
// goes on in OpenDML "AVIX" chunks beyond that. Its headers are written last, into room left at the start.
#pragma once

#include "video/output/avi/avi_layout.h"
#include "video/output/movie_output_file.h"
#include "video/output/video_output_settings.h"

namespace tolvane {

class LAviMuxer final : public LMuxer {
public:
    LAviMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings) : m_file(file), m_settings(settings.avi) {}

    int AddVideoStream(const LVideoStreamFormat& format) override;
    int AddAudioStream(const AudioStreamParams& params) override;
    void SetVideoConfig(ByteSpan config) override;

    bool Start() override;
    bool WritePacket(const LMediaPacket& packet, int stream) override;
    bool Finish() override;

private:
    bool IsUsable() const { return m_started && !m_indexOverflowed && m_file.Ok(); }
    LByteBuffer MakeHeaders() const;

    void WriteVideo(const LMediaPacket& packet);
    void WriteAudio(ByteSpan bytes);
    void WriteChunk(avi::Stream& stream, ByteSpan data, bool isKeyFrame);
    void WriteStandardIndex(avi::Stream& stream);

    bool IsRiffFull() const;
    void EndRiff();
    void BeginExtension();
    void MarkStandardIndexesAsJunk(const avi::Stream& stream);

    LMovieOutputFile& m_file;
    const AviOutputSettings m_settings;
    bool m_started = false;
    bool m_indexOverflowed = false;

    std::optional<avi::Stream> m_video;
    std::optional<avi::Stream> m_audio;
    size_t m_audioBlockSize = 0;
    LByteBuffer m_audioBlock; // waits to be filled

    avi::FileSummary m_summary;
    std::vector<avi::Chunk> m_legacyIndex; // of the first RIFF chunk
    uint64_t m_riffStart = 0;
};

} // namespace tolvane
