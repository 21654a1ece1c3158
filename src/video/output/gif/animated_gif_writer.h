// A movie as a GIF89a animation that loops for ever. Every frame has a colour table of its own.
#pragma once

#include "image/codecs/gif_frame.h"
#include "video/input/video_writer.h"
#include "video/output/movie_output_file.h"

namespace tolvane {

class LAnimatedGifWriter final : public LVideoWriterBase {
public:
    // Has failed when the file cannot be created.
    LAnimatedGifWriter(const LVideoStreamFormat& format, const std::string& path);
    ~LAnimatedGifWriter() override { Close(); }

    bool Close() override;

private:
    bool WriteFrame(LVideoFrame& frame) override;
    bool WritePendingFrame(int64_t endTime);

    LMovieOutputFile m_file;
    std::optional<GifFrameParts> m_pending; // its delay is known only when the next frame comes
    int64_t m_pendingTime = 0;
    bool m_isFirstFrame = true;
};

} // namespace tolvane
