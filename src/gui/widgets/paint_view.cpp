/*
 * Connects Qt's events on a widget to the LPaintControl set on it. While a control is attached,
 * event() hands it paint, size, visibility and tool tip events; without one, everything goes to
 * QWidget. The control works in coordinates moved by its scroll offset, so painting shifts the
 * painter by that offset, and tool tip positions are shifted back before the control sees them.
 */
#include "gui/widgets/paint_view.h"

#include "gui/core/window.h"
#include "gui/paint/paint_control.h"
#include "gui/widgets/qt_conversions.h"
#include "gui/widgets/qt_paint.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>

namespace tolvane {
namespace {

constexpr float kDisabledAlpha = 0.5f;

QPoint ScrollOf(const LPaintControl& control)
{
    return {control.GetScrollX(), control.GetScrollY()};
}

} // namespace

PaintView::~PaintView()
{
    // Members are destroyed after this body, so a control held in m_owned is still alive for
    // Detach().
    DetachControl();
}

PaintView* PaintView::In(QWidget* widget)
{
    const auto* area = qobject_cast<QScrollArea*>(widget);
    return dynamic_cast<PaintView*>(area ? area->widget() : widget);
}

void PaintView::DetachControl()
{
    if (m_control)
        m_control->Detach();
}

void PaintView::Own(std::unique_ptr<LPaintControl> control)
{
    // Takes over the lifetime only; m_control is set separately.
    m_owned = std::move(control);
}

bool PaintView::event(QEvent* event)
{
    if (!m_control)
        return QWidget::event(event);

    switch (event->type()) {
    case QEvent::Paint:
        Paint(static_cast<QPaintEvent*>(event)->rect());
        return true;
    case QEvent::Resize:
        m_control->OnSize();
        return true;
    case QEvent::Show:
        m_control->OnVisibilityChanged(true);
        return true;
    case QEvent::Hide:
        m_control->OnVisibilityChanged(false);
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // Leaves by break, not return: QWidget still has to do its own focus and activation
        // handling.
        update();
        break;
    case QEvent::ToolTip:
        if (ShowToolTip(static_cast<QHelpEvent*>(event)->globalPos()))
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void PaintView::Paint(const QRect& dirty)
{
    const LWindowBase* window = m_control->GetWindow();
    if (!window || !window->IsWindow() || !window->IsInitialised())
        return;

    QPainter painter(this);
    const QPoint scroll = ScrollOf(*m_control);
    painter.translate(scroll);
    const LSize size = m_control->GetVisibleSize();
    // With a scroll of (0, -30), a dirty rectangle at y 0 reaches the control as y 30.
    LPaintContext context(painter, size, FromQRect(dirty.translated(-scroll)));
    if (m_control->m_dimWhenDisabled && !isEnabled())
        context.SetAlpha(kDisabledAlpha);
    if (m_control->m_cornerRadius != 0)
        context.ClipToRoundedRect(LRectangle::FromSize(size).Inflated(-1, -1), m_control->m_cornerRadius);
    m_control->Paint(context);
}

bool PaintView::ShowToolTip(QPoint screenPosition)
{
    const QPoint scroll = ScrollOf(*m_control);
    const QPoint point = mapFromGlobal(screenPosition) - scroll;
    const AreaToolTip tip = m_control->GetToolTipAt(point.x(), point.y());
    // The area comes back in control coordinates and Qt wants the widget's; the tip closes once
    // the cursor leaves it.
    if (!tip.text.empty())
        QToolTip::showText(screenPosition, ToQtToolTip(tip.text), this, ToQRect(tip.area).translated(scroll));
    return !tip.text.empty();
}

} // namespace tolvane
