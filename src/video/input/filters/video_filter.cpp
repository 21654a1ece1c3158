#include "video/input/filters/video_filter.h"

namespace tolvane {

VideoError LVideoFilter::GetError() const
{
    const VideoError own = LVideoSourceBase::GetError();
    return own != VideoError::None ? own : m_inner.GetError();
}

bool LVideoFilter::GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs)
{
    return m_inner.GetFrame(task, frame, timeoutMs);
}

bool LVideoFilter::KeepFields()
{
    if (!m_inner->KeepFields())
        return false;
    m_format.wovenFields = true;
    return true;
}

std::optional<int64_t> LVideoFilter::PeekFrameTime(LTaskContext& task, int timeoutMs)
{
    return m_inner->PeekFrameTime(task, timeoutMs);
}

bool LVideoFilter::PullFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs)
{
    return m_inner.GetFrame(task, frame, timeoutMs) && frame.HasImage();
}

bool LVideoPictureFilter::GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs)
{
    if (IsFailed() || !PullFrame(task, m_input, timeoutMs))
        return false;
    if (IsAlreadyRight(m_input.GetImage())) {
        frame.Swap(m_input);
        frame.GetImage().SetPixelAspect(m_format.image.pixelAspect);
        return true;
    }
    if (const VideoError error = Process(m_input.GetImage(), frame.GetImage()); error != VideoError::None)
        return SetError(error);
    frame.SetTime(m_input.GetTime());
    frame.SetFlags(m_input.GetFlags());
    return true;
}

bool LVideoPictureFilter::Prepare(LImageBuffer& image, ImagePixelFormat pixelFormat, LSize size) const
{
    constexpr size_t kRowAlignment = 32;
    LImageFormat format(pixelFormat, size.width, size.height);
    format.CopyMetricsFrom(m_format.image);
    return image.AllocateAligned(format, kRowAlignment);
}

} // namespace tolvane
