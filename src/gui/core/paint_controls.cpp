/*
 * Gives an owner-drawn control a paint view to draw on, either bare under the id or as the
 * document inside a scroll area that carries the id.
 */
#include "gui/core/paint_controls.h"

#include "gui/widgets/native_control.h"
#include "gui/widgets/paint_view.h"

#include <QPointer>
#include <QScrollArea>

namespace tolvane {
void LPaintControls::AddScrollPaintControl(int id, LPaintControlOptions options, const PixelRect& rect)
{
    if (!GetView())
        return;
    auto* view = new PaintView;
    view->setAttribute(Qt::WA_TransparentForMouseEvents, options.ignoresMouse);
    if (options.horizontalScroller || options.verticalScroller) {
        auto* area = AddControl<QScrollArea>(*this, id, rect);
        area->setHorizontalScrollBarPolicy(ScrollBarIf(options.horizontalScroller));
        area->setVerticalScrollBarPolicy(ScrollBarIf(options.verticalScroller));
        area->setWidget(view);
        area->setFocusPolicy(Qt::NoFocus);
        area->setFocusProxy(view);
    } else {
        AdoptControl(*this, id, view, rect);
    }
    // Qt may have deleted the view before this runs; the QPointer is then null and there is
    // nothing left to detach.
    WhenDestroyed([view = QPointer(view)] {
        if (view)
            view->DetachControl();
    });
}

} // namespace tolvane
