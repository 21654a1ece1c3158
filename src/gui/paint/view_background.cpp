/*
 * Keeps one drawing function, the look, and gives a copy of it to the window's content view as its
 * background painter. The setters each wrap their arguments in such a function, and SetLook stores
 * it and passes it on if there is a view.
 */
#include "gui/paint/view_background.h"

#include "gui/widgets/content_view.h"
#include "gui/widgets/qt_paint.h"

namespace tolvane {
namespace {

ContentView* ViewOf(const WindowRef& window)
{
    return window.Get() ? window.Get()->GetContentView() : nullptr;
}

} // namespace

void LViewBackground::Attach(LWindowBase& window)
{
    Detach();
    m_window = WindowRef(window);
    // Detach leaves m_look alone, so a look set before Attach, or used on an earlier window, takes
    // effect here.
    SetLook(m_look);
}

void LViewBackground::Detach()
{
    if (ContentView* view = ViewOf(m_window)) {
        view->SetBackgroundPainter({});
        view->update();
    }
    m_window = {};
}

void LViewBackground::SetColor(LGuiColorAlpha color)
{
    // The colour is captured by value because the look runs at later repaints.
    SetLook([color](LPaintContext& context, const LRectangle& area) { context.FillRect(color, area); });
}

void LViewBackground::SetGradient(LGuiColor from, LGuiColor to, GradientDirection direction)
{
    SetLook(
        [=](LPaintContext& context, const LRectangle& area) { FillAxialGradient(context, from, to, direction, area); });
}

void LViewBackground::SetImage(const LGuiImage& image)
{
    SetLook([image](LPaintContext& context, const LRectangle& area) { image.DrawScaled(context, area); });
}

void LViewBackground::SetLook(Look look)
{
    m_look = std::move(look);
    ContentView* view = ViewOf(m_window);
    if (!view || !m_look)
        return;
    // The view outlives its window by a moment, and may outlive this object, so it gets a copy.
    view->SetBackgroundPainter([view, paint = m_look](QPainter& painter) {
        const LRectangle area = FromQRect(view->rect());
        LPaintContext context(painter, area.Size(), area);
        paint(context, area);
    });
    view->update();
}

} // namespace tolvane
