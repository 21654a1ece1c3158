/*
 * Lays an OpenGL window over a control and owns the context that draws into it. Attach builds
 * everything in a local Parts and stores it only once the context is current, so a failed attempt
 * leaves the object unattached. A frame then runs from MakeCurrentForView through the caller's
 * drawing to Flush. The control may be destroyed first and take the window along, which the
 * QPointers in Parts reveal.
 */
#include "gui/controls/gl_context.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace tolvane {
namespace {

QSurfaceFormat WantedFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(24);
    return format;
}

// Has the control paint again whenever the desktop needs the picture that covers it.
class Surface : public QWindow {
public:
    Surface(QWidget& control, const QSurfaceFormat& format) : m_control(control)
    {
        setSurfaceType(OpenGLSurface);
        setFormat(format);
        // The window covers the control, and would otherwise take the mouse input meant for it.
        setFlag(Qt::WindowTransparentForInput);
    }

protected:
    void exposeEvent(QExposeEvent*) override { m_control.update(); }

private:
    QWidget& m_control;
};

} // namespace

struct GlContext::Parts {
    ~Parts()
    {
        // The context lets go before its surface is deleted along with the container. If the
        // control has already deleted the container, the pointer is null and the delete does
        // nothing.
        context.doneCurrent();
        delete container;
    }

    bool MakeCurrent() { return surface && context.makeCurrent(surface); }

    QOpenGLContext context;
    QPointer<QWidget> container; // belongs to the control, and owns the surface
    QPointer<QWindow> surface;
    bool rectangleTextures = false;
    bool enabled = true;
};

GlContext::GlContext() = default;
GlContext::~GlContext() = default;

bool GlContext::Attach(LWindowBase& window, int id)
{
    if (IsAttached())
        return true;
    // Parts whose surface went with an earlier control may still be here.
    Release();
    QWidget* control = window.GetControlHandle(id);
    auto parts = std::make_unique<Parts>();
    parts->context.setFormat(WantedFormat());
    if (!control || !parts->context.create())
        return false;

    parts->surface = new Surface(*control, WantedFormat());
    parts->container = QWidget::createWindowContainer(parts->surface, control);
    parts->container->setFocusPolicy(Qt::NoFocus);
    parts->container->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLayout* layout = control->layout() ? control->layout() : new QVBoxLayout(control);
    layout->setContentsMargins({});
    layout->addWidget(parts->container);
    parts->container->show();
    layout->activate();
    parts->surface->create();
    // On failure the local parts are destroyed, and the container leaves the control with them.
    if (!parts->MakeCurrent())
        return false;

    parts->rectangleTextures = parts->context.hasExtension("GL_EXT_texture_rectangle") ||
                               parts->context.hasExtension("GL_ARB_texture_non_power_of_two");
    QOpenGLFunctions* gl = parts->context.functions();
    gl->glEnable(GL_DEPTH_TEST);
    gl->glClearColor(0, 0, 0, 0);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_parts = std::move(parts);
    return true;
}

void GlContext::Release()
{
    m_parts.reset();
}

bool GlContext::IsAttached() const
{
    return m_parts && m_parts->surface;
}

bool GlContext::HasRectangleTextures() const
{
    return m_parts && m_parts->rectangleTextures;
}

PixelSize GlContext::GetDrawableSize() const
{
    if (!IsAttached())
        return {};
    // A control of 400 by 300 at a ratio of 1.5 gives 600 by 450.
    const QSize size = m_parts->container->parentWidget()->size() * m_parts->surface->devicePixelRatio();
    return {size.width(), size.height()};
}

bool GlContext::MakeCurrent(bool enable)
{
    if (m_parts && m_parts->MakeCurrent()) {
        m_parts->enabled = enable;
        return true;
    }
    // Another object's context may be current; clearing it keeps later drawing calls from landing
    // there.
    ClearCurrent();
    return false;
}

bool GlContext::MakeCurrentForView()
{
    // Passes the stored flag back in, so starting a frame does not change whether Flush presents.
    if (!MakeCurrent(m_parts && m_parts->enabled))
        return false;
    const auto [width, height] = GetDrawableSize();
    QOpenGLFunctions* gl = m_parts->context.functions();
    gl->glViewport(0, 0, width, height);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void GlContext::Flush()
{
    // A disabled or unexposed surface skips the swap, but the context stays current, so the caller
    // still has to clear it.
    if (m_parts && m_parts->MakeCurrent() && m_parts->enabled && m_parts->surface->isExposed())
        m_parts->context.swapBuffers(m_parts->surface);
}

void GlContext::ClearCurrent()
{
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
}

} // namespace tolvane
