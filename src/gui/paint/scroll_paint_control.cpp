/*
 * Binds a control to the paint view inside a scroll view, and finds the size of its contents by
 * running their paint routine without drawing.
 */
#include "gui/paint/scroll_paint_control.h"

#include "gui/widgets/paint_view.h"

namespace tolvane {

void LScrollPaintControl::Attach(LWindowBase& window, int id)
{
    Detach();
    const ViewHandle scrollView = window.GetControlHandle(id);
    PaintView* view = PaintView::In(scrollView);
    if (!view || view == scrollView)
        return;
    Bind(window, id, view);
    Adopt(scrollView);
    UpdateLayout();
}

void LScrollPaintControl::Detach()
{
    LPaintControl::Detach();
    Release();
}

void LScrollPaintControl::UpdateLayout()
{
    if (!IsAttached())
        return;
    LSize room = GetLargestViewportSize();
    LSize needed = Measure(room);
    // A vertical scroller takes width, so the contents are laid out again: with a 15-pixel
    // scroller, 200 becomes 185.
    if (needed.height > room.height) {
        room.width = std::max(room.width - GetScrollerThickness(), 0);
        needed = Measure(room);
    }
    SetContentSize(needed);
}

LSize LScrollPaintControl::Measure(LSize room)
{
    LPaintContext context(room);
    return PaintContents(context);
}

} // namespace tolvane
