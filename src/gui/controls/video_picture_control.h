// Controls that show the frames of a video.
#pragma once

#include "gui/controls/preview_frame_buffer.h"
#include "gui/paint/paint_control.h"

namespace tolvane {

// The largest rectangle of the picture's shape in the middle of the box; empty when either is.
LRectangle FitRectKeepAspect(LSize box, LSize picture);

// Shows the newest frame that was put into it, as large as it fits, on black. It takes frames once it is attached.
class LVideoPictureControl : public LPaintControl, public PreviewFrameBuffer {
public:
    void Attach(LWindowBase& window, int id) override;
    void Paint(LPaintContext& context) override;

protected:
    void EvNotify() override { Invalidate(); }

private:
    LImageBuffer m_scaled;
};

// Shows a frame at its own size on grey.
class LVideoPaneBase : public LPaintControl {
public:
    void Paint(LPaintContext& context) override { PaintImageCentred(context, GetBounds(), m_frame); }

protected:
    LImageBuffer m_frame;
};

} // namespace tolvane
