// An owner-drawn control whose contents may be larger than it is. Its view comes from AddScrollPaintControl.
#pragma once

#include "gui/core/scroll_view.h"
#include "gui/paint/paint_control.h"

namespace tolvane {

// Painting and mouse positions count from the top-left corner of the visible part.
class LScrollPaintControl : public LPaintControl, public LScrollView {
public:
    // Does nothing unless the id names a scroll view around a paint view.
    void Attach(LWindowBase& window, int id) override;
    void Detach() override;

    LSize GetVisibleSize() const override { return GetViewportSize(); }
    int GetScrollX() const override { return GetScrollPosition().x; }
    int GetScrollY() const override { return GetScrollPosition().y; }

    // Measures the contents again, sets the scrollers to suit and repaints.
    void UpdateLayout();

    void Paint(LPaintContext& context) final { PaintContents(context); }

protected:
    // Lays the contents out for the size of the context, draws them moved by the scroll position, and returns the
    // size they need. To measure them it is called with a context that cannot draw.
    virtual LSize PaintContents(LPaintContext& context) = 0;

    void OnScroll() override { Invalidate(); }
    void OnFrameResized() override { UpdateLayout(); }

private:
    LSize Measure(LSize room);
};

} // namespace tolvane
