/*
 * Keeps LVideoSource handles usable without a null check, by putting a source that only carries an
 * error where there is no real one.
 */
#include "video/input/video_source.h"

#include <cmath>

namespace tolvane {
namespace {

class LVideoErrorSource final : public LVideoSourceBase {
public:
    explicit LVideoErrorSource(VideoError error) { SetError(error); }

    bool GetFrame(LTaskContext&, LVideoFrame&, int) override { return false; }
    bool Seek(int64_t) override { return false; }
    int64_t GetLength() const override { return 0; }
};

} // namespace

LVideoSource::LVideoSource(VideoError error) : m_source(std::make_shared<LVideoErrorSource>(error)) {}

LVideoSource::LVideoSource(std::shared_ptr<LVideoSourceBase> source) : m_source(std::move(source))
{
    if (!m_source)
        Reset();
}

void LVideoSource::SetPixelAspect(LRational aspect) const
{
    // SetFormat replaces the whole format, so the change is made on a copy of the current one.
    LVideoStreamFormat format = GetFormat();
    format.image.SetPixelAspect(aspect);
    SetFormat(format);
}

int64_t GetFrameTime(int64_t frameNumber, double frameRate)
{
    // At 30 frames a second, frame 2 is at 66.67 ms and gives 67. A rate of zero or less gives 0.
    return frameRate > 0 ? std::llround(double(frameNumber) * 1000 / frameRate) : 0;
}

} // namespace tolvane
