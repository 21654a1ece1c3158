/*
 * Ties a control to the Qt view that shows it and passes its requests for focus and repainting on
 * to that view. Attach finds the view by its id and Bind links both sides; Detach undoes this.
 * While no view is attached, such requests do nothing and queries return an empty value.
 */
#include "gui/paint/paint_control.h"

#include "gui/core/window.h"
#include "gui/widgets/paint_view.h"
#include "gui/widgets/qt_paint.h"

namespace tolvane {

void LPaintControl::MouseForwarder::OnMouseMove(int x, int y)
{
    // With the mouse captured, moves outside the control are passed on too, so a drag can go on
    // there.
    if (HasMouseCapture() || m_owner.GetBounds().Contains(x, y))
        m_owner.OnMouseMove(x, y);
}

void LPaintControl::Attach(LWindowBase& window, int id)
{
    Detach();
    Bind(window, id, dynamic_cast<PaintView*>(window.GetControlHandle(id)));
}

void LPaintControl::Bind(LWindowBase& window, int id, PaintView* view)
{
    if (!view)
        return;
    // The view's former control is detached first, so that two never share one view.
    view->DetachControl();
    view->SetControl(this);
    m_view = view;
    m_window = WindowRef(window);
    m_id = id;
    m_mouse.AttachToView(view);
    LKeyHandler::Attach(view);
    SetFocusPolicy(FocusPolicy::ByClick);
    Invalidate();
}

void LPaintControl::Detach()
{
    if (!m_view)
        return;
    m_mouse.Detach();
    LKeyHandler::Detach();
    Invalidate();
    // Invalidate above still needs m_view; it is cleared before the view is told.
    std::exchange(m_view, nullptr)->SetControl(nullptr);
    m_window = {};
}

void LPaintControl::AttachAndHandOver(std::unique_ptr<LPaintControl> control, LWindowBase& window, int id)
{
    control->Attach(window, id);
    // The pointer is read before the move; without a view the control is destroyed on return.
    if (PaintView* view = control->m_view)
        view->Own(std::move(control));
}

LWindow* LPaintControl::GetWindow() const
{
    return dynamic_cast<LWindow*>(m_window.Get());
}

ViewHandle LPaintControl::GetView() const
{
    return m_view;
}

LSize LPaintControl::GetVisibleSize() const
{
    return m_view ? LSize{m_view->width(), m_view->height()} : LSize{};
}

bool LPaintControl::HasFocus() const
{
    return m_view && m_view->window()->focusWidget() == m_view;
}

void LPaintControl::TakeFocus()
{
    if (m_view)
        m_view->setFocus();
}

void LPaintControl::SetFocusPolicy(FocusPolicy policy)
{
    // Indexed by the policy's value, so the order must match the enumerators.
    constexpr Qt::FocusPolicy kPolicies[] = {Qt::NoFocus, Qt::ClickFocus, Qt::StrongFocus};
    if (m_view)
        m_view->setFocusPolicy(kPolicies[static_cast<int>(policy)]);
}

void LPaintControl::Invalidate()
{
    if (m_view)
        m_view->update();
}

void LPaintControl::InvalidateRectangle(const LRectangle& rect)
{
    if (m_view)
        m_view->update(ToQRect(rect.Moved(GetScrollX(), GetScrollY())));
}

void LPaintControl::UpdateNow()
{
    // Paints at once, where Invalidate just queues a repaint.
    if (m_view)
        m_view->repaint();
}

bool LPaintControl::SendCommandToParent(int event, int64_t data1, int64_t data2)
{
    LWindowBase* window = m_window.Get();
    return window && window->SendEvent(event, data1, data2);
}

LPaintControl* FindPaintControlForView(ViewHandle view)
{
    const PaintView* paintView = PaintView::In(view);
    return paintView ? paintView->Control() : nullptr;
}

} // namespace tolvane
