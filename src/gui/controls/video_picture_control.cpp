/*
 * Paints the newest video frame, scaled to fit and centred on black. Paint takes a waiting frame,
 * refreshes the scaled copy if needed and draws only the part that the context's bounds cover.
 */
#include "gui/controls/video_picture_control.h"

#include "image/buffer/scale.h"

namespace tolvane {

LRectangle FitRectKeepAspect(LSize box, LSize picture)
{
    const LSize size = FitSizeKeepAspect(picture, box);
    if (size.IsEmpty())
        return {};
    return LRectangle::FromSize(size).Moved((box.width - size.width) / 2, (box.height - size.height) / 2);
}

void LVideoPictureControl::Attach(LWindowBase& window, int id)
{
    Enable();
    LPaintControl::Attach(window, id);
}

void LVideoPictureControl::Paint(LPaintContext& context)
{
    if (!IsFrameBufferEnabled())
        return;
    const bool isNew = TakeFrame();
    const LImageBuffer& frame = GetCurrentFrame();
    const LRectangle picture = FitRectKeepAspect(GetVisibleSize(), frame.GetSize());
    // Repaints without a new frame or a new size reuse m_scaled.
    if (!picture.IsEmpty() && (isNew || m_scaled.GetSize() != picture.Size()))
        ResizeImage(frame, m_scaled, picture.Width(), picture.Height(), false, ResizeFilter::Nearest);

    context.FillRect(kBlack, context.GetBoundsRect());
    const LRectangle dirty = picture.Intersected(context.GetBoundsRect());
    // The last argument is the offset into the scaled image, since dirty may start inside the
    // picture.
    context.DrawImageTransformed(m_scaled, dirty, {dirty.left - picture.left, dirty.top - picture.top});
}

} // namespace tolvane
