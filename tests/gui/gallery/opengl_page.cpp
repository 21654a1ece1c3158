// A control that OpenGL paints green, and from which a file can be dragged into other programs.
#include "gallery_page.h"

#include "base/bytes.h"
#include "gui/controls/gl_context.h"
#include "gui/core/drag_drop.h"
#include "gui/paint/paint_control.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdlib>

namespace tolvane {
namespace {

// What a test sets in GALLERY_DRAGGED_URIS, as a text/uri-list.
std::string_view DraggedUris()
{
    // An unset variable gives the default list of one file and one web address. A variable that is
    // set but empty gives an empty list.
    const char* uris = std::getenv("GALLERY_DRAGGED_URIS");
    return uris ? uris : "file:///music/A%20Song.mp3\r\nhttps://example.org/\r\n";
}

class GreenControl : public LPaintControl {
public:
    void Paint(LPaintContext& context) override
    {
        // The text is painted first, so it is what remains when no context can be made current and
        // the function returns early.
        context.DrawTextCentred("No OpenGL", GetBounds());
        if (!gl.MakeCurrentForView())
            return;
        QOpenGLFunctions* functions = QOpenGLContext::currentContext()->functions();
        functions->glClearColor(0, 1, 0, 1);
        functions->glClear(GL_COLOR_BUFFER_BIT);
        gl.Flush();
        // A context stays current for its thread until it is released, so this keeps later OpenGL
        // calls from landing in this one.
        GlContext::ClearCurrent();
    }

    GlContext gl;

private:
    // A drag starts at a move with the left button held, without a minimum distance.
    void OnMouseMove(int, int) override
    {
        if (IsMouseButtonDown(MouseButton::Left))
            m_source.Drag(GetView(), kFileListType, AsBytes(DraggedUris()));
    }

    LDragSource m_source;
};

class OpenGlPage : public GalleryPage {
    void OnInit() override
    {
        SetSize(200, 120);
        AddPaintControl(1);
        m_control.Attach(*this, 1);
    }

    // The control itself is attached in OnInit, but its OpenGL context only here, when the window
    // is ready.
    void OnWindowReady() override
    {
        m_control.gl.Attach(*this, 1);
        GalleryPage::OnWindowReady();
    }

    void ArrangeLayout(const PixelRect&) override
    {
        // Keeps a margin of 16 on each side: a client area of 200 by 120 gives a control of 168 by
        // 88.
        MoveControl(1, 16, 16, GetClientSize().width - 32, GetClientSize().height - 32);
    }

    GreenControl m_control;
};

const RegisterGalleryPage<OpenGlPage> g_page("opengl");

} // namespace
} // namespace tolvane
