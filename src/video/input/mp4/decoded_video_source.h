// The video of a track that our own MP4 reader reads.
#pragma once

#include "video/input/decoders/video_decoder.h"
#include "video/input/mp4/mp4_reader.h"
#include "video/input/video_source.h"

namespace tolvane {

// ProRes has our own decoder. Other codecs have one only when the user's settings ask for libavcodec here.
std::unique_ptr<LVideoDecoder> SelectVideoDecoder(const LMp4Reader& reader);

class LDecodedVideoSource final : public LVideoSourceBase {
public:
    LDecodedVideoSource(std::unique_ptr<LVideoDecoder> decoder, std::unique_ptr<LMp4Reader> reader);

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override;
    bool Seek(int64_t time) override;
    int64_t GetLength() const override;
    bool KeepFields() override { return KeepDecodedFields(); }

private:
    bool DecodeNext(LTaskContext& task, LVideoFrame& frame);
    bool DecodeUpTo(LTaskContext& task, LVideoFrame& frame, int64_t target);
    bool IsBlankToTheEnd();
    int64_t GetFrameInterval() const;

    std::unique_ptr<LVideoDecoder> m_decoder;
    std::unique_ptr<LMp4Reader> m_reader;
    LMediaPacket m_packet;
    bool m_packetsEnded = false;

    std::optional<int64_t> m_seekTarget;
    // A frame decoded before it was asked for: the first one, or the one after a seek target.
    LVideoFrame m_ahead;
    std::optional<int64_t> m_lastTime; // of the last frame that was decoded
};

} // namespace tolvane
