/*
 * Lets code outside the toolkit show, enable, focus and locate widgets through opaque handles,
 * with a null test ahead of each use of a handle, so that a missing view does nothing, answers
 * false or leaves a point unmapped.
 */
#include "gui/core/view.h"

#include "gui/widgets/native_control.h"
#include "gui/widgets/native_window.h"

#include <QApplication>
#include <QWindow>

namespace tolvane {

void ShowHandle(ViewHandle view, bool show)
{
    auto* control = dynamic_cast<NativeControl*>(view);
    // A NativeControl is asked first; when SetShown returns true it has dealt with the change, and
    // setVisible is skipped.
    if (view && !(control && control->SetShown(show)))
        view->setVisible(show);
}

void EnableHandle(ViewHandle view, bool enable)
{
    if (view)
        view->setEnabled(enable);
}

bool IsHandleEnabled(ViewHandle view)
{
    return view && view->isEnabled();
}

bool IsHandleVisible(ViewHandle view)
{
    return view && view->isVisibleTo(view->window());
}

bool IsHandleOnScreen(ViewHandle view)
{
    if (!view || !view->isVisible() || view->window()->isMinimized())
        return false;
    // A window that has only just been shown has not been exposed yet, and must not count as covered.
    const QWidget* top = view->window();
    const auto* native = dynamic_cast<const NativeWindow*>(top);
    // The visibility test above has to come first, since windowHandle() is null until Qt has
    // created the native window. A window that is no NativeWindow passes even when unexposed.
    return top->windowHandle()->isExposed() || !(native && native->WasPainted());
}

void FocusHandle(ViewHandle view)
{
    if (!view)
        return;
    view->activateWindow();
    view->setFocus();
}

ViewHandle GetFocusedView()
{
    return QApplication::focusWidget();
}

PixelPoint ViewPointToScreen(ViewHandle view, PixelPoint point)
{
    if (!view)
        return point;
    const QPoint mapped = view->mapToGlobal(QPoint(point.x, point.y));
    return {mapped.x(), mapped.y()};
}

PixelPoint ScreenPointToView(ViewHandle view, PixelPoint point)
{
    if (!view)
        return point;
    const QPoint mapped = view->mapFromGlobal(QPoint(point.x, point.y));
    return {mapped.x(), mapped.y()};
}

} // namespace tolvane
