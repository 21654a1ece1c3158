// Shows the frames of a video through OpenGL, which scales them smoothly. Where the system has no OpenGL, they are
// painted like any other picture.
#pragma once

#include "gui/controls/gl_context.h"
#include "gui/controls/gl_texture.h"
#include "gui/controls/preview_frame_buffer.h"
#include "gui/paint/paint_control.h"

namespace tolvane {

// Where a picture of that format goes in the view: centred, as large as fits, in the shape that its pixels give it.
LRectangle ComputeFitQuad(const LImageFormat& format, LSize view);

class LGLVideoView : public LPaintControl, public PreviewFrameBuffer {
public:
    // From now on it takes frames, which must be BGRA. They are all shown in the shape of `format`.
    void Open(LWindowBase& window, int id, const LImageFormat& format);
    void Paint(LPaintContext& context) override;

protected:
    void EvNotify() override { Invalidate(); }

private:
    bool PaintWithOpenGl(bool isNewFrame);

    LImageFormat m_format;
    GlContext m_context;
    LGLTexture m_texture;
};

} // namespace tolvane
