/*
 * Draws the current frame through OpenGL if the context can be made current, else through the
 * paint context. Both ways fit the picture with ComputeFitQuad and leave black around it, so they
 * place it alike.
 */
#include "gui/controls/gl_video_view.h"

#include "gui/controls/video_picture_control.h"

#include <GL/gl.h>

namespace tolvane {

LRectangle ComputeFitQuad(const LImageFormat& format, LSize view)
{
    LImageFormat shown = format;
    shown.SquarePixelSize();
    return FitRectKeepAspect(view, shown.GetSize());
}

void LGLVideoView::Open(LWindowBase& window, int id, const LImageFormat& format)
{
    m_format = format;
    Attach(window, id);
    Enable();
    if (!m_context.Attach(window, id))
        return;
    glClearColor(0, 0, 0, 1);
    // Without a texture the context is of no use; releasing it makes Paint take the other way.
    if (!m_texture.Create(m_context.HasRectangleTextures()))
        m_context.Release();
    GlContext::ClearCurrent();
}

void LGLVideoView::Paint(LPaintContext& context)
{
    // TakeFrame runs before either way of drawing is chosen.
    if (PaintWithOpenGl(TakeFrame()))
        return;
    context.FillRect(kBlack, GetBounds());
    if (GetCurrentFrame().IsValid())
        context.DrawImageAlpha(GetCurrentFrame(), ComputeFitQuad(m_format, GetVisibleSize()));
}

bool LGLVideoView::PaintWithOpenGl(bool isNewFrame)
{
    if (!m_context.MakeCurrentForView())
        return false;
    if (const LImageBuffer& frame = GetCurrentFrame(); frame.IsValid()) {
        // A repaint without a new frame draws the texture uploaded before.
        if (isNewFrame)
            m_texture.Upload(frame);
        m_texture.Draw(ComputeFitQuad(m_format, GetVisibleSize()), GetVisibleSize());
    }
    m_context.Flush();
    GlContext::ClearCurrent();
    return true;
}

} // namespace tolvane
