#include "gui/controls/preview_frame_buffer.h"

#include "image/buffer/convert.h"

#include <utility>

namespace tolvane {

void PreviewFrameBuffer::Disable()
{
    m_enabled = false;
    DestroyNotify();
}

void PreviewFrameBuffer::PutFrame(LImageBuffer& frame)
{
    if (!m_enabled)
        return;
    const bool convert = frame.IsValid() && !IsPackedRgbFormat(frame.GetPixelFormat());
    LImageBuffer converted = convert ? ConvertImageTo(frame, ImagePixelFormat::Bgra) : LImageBuffer();
    if (convert && !converted.IsValid())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_shared.Swap(convert ? converted : frame);
        m_hasNewFrame = true;
    }
    Notify();
}

bool PreviewFrameBuffer::TakeFrame()
{
    const std::lock_guard lock(m_mutex);
    if (m_hasNewFrame)
        m_current.Swap(m_shared);
    return std::exchange(m_hasNewFrame, false);
}

} // namespace tolvane
