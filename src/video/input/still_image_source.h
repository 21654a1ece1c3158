// One picture as a video: for menu pages, and for previewing an image file.
#pragma once

#include "video/input/video_source.h"

#include <string>

namespace tolvane {

// A rate of 0 stands for the default. The source has failed when there is no picture.
class LStillImageMovieSource final : public LVideoSourceBase {
public:
    LStillImageMovieSource(const std::string& path, int64_t length, double rate);
    LStillImageMovieSource(LImageBuffer image, int64_t length, double rate);

    bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override;
    bool Seek(int64_t time) override;
    int64_t GetLength() const override { return m_length; }

private:
    SharedImage m_image;
    int64_t m_length;
    int64_t m_nextFrame = 0;
};

} // namespace tolvane
