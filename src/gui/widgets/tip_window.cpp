/*
 * Shows a short text in a small window at a point or beside a control. The two show methods work
 * out a placement and pass it to Show, which either hides the tip or arranges it, shows it, and
 * starts the timer and an application-wide event filter. Arrange turns the placement into the
 * window's geometry, the text's body and the outline that paintEvent draws. However the tip is
 * hidden, hideEvent stops the timer and the filter. The free functions at the end reach a
 * control's tip through its window.
 */
#include "gui/widgets/tip_window.h"

#include "gui/core/tips.h"
#include "gui/widgets/native_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QScreen>

namespace tolvane {
namespace {

constexpr int kFontPixels = 12;
constexpr int kWidestText = 290;
constexpr int kArrowSize = 7;
constexpr int kCornerRadius = 3;
constexpr int kShownMs = 10'000;
constexpr int kTextFlags = Qt::TextWordWrap;
constexpr QColor kFillColor(235, 235, 235);

// The arrow leaves the body from a stretch of its edge, or from a corner, and ends at the anchor.
QPolygonF ArrowFrom(const QRectF& body, const QPointF& tip)
{
    // The point of the body nearest to the tip of the arrow. Beside an edge only one coordinate is
    // clamped, beyond a corner both are.
    const QPointF root(std::clamp(tip.x(), body.left(), body.right()), std::clamp(tip.y(), body.top(), body.bottom()));
    // The direction from that point into the body, as -1, 0 or 1 for each axis.
    const QPointF inwards(tip.x() < root.x()   ? 1
                          : tip.x() > root.x() ? -1
                                               : 0,
                          tip.y() < root.y()   ? 1
                          : tip.y() > root.y() ? -1
                                               : 0);
    // The same direction turned by a right angle, along which the foot of the arrow spreads.
    const QPointF across(-inwards.y(), inwards.x());
    const bool atCorner = inwards.x() != 0 && inwards.y() != 0;
    // The foot lies a little inside the body so that the two shapes overlap and can be joined. For
    // a body from (0, 0) to (100, 20) and a tip at (50, 27), the base is (50, 19) and the foot
    // runs from x = 42 to 58.
    const QPointF base = root + inwards * (atCorner ? kArrowSize / 2.0 + 1 : 1);
    const double halfWidth = atCorner ? kArrowSize / 2.0 : kArrowSize + 1;
    return QPolygonF({base - across * halfWidth, tip, base + across * halfWidth});
}

QRect ScreenRectOf(const QWidget* widget)
{
    return {widget->mapToGlobal(QPoint()), widget->size()};
}

// The push buttons of the control's window: a bubble over them would hide how to answer that window.
std::vector<PixelRect> PushButtonsBeside(const QWidget* control)
{
    std::vector<PixelRect> buttons;
    for (const QAbstractButton* button : control->window()->findChildren<QAbstractButton*>()) {
        const auto* native = dynamic_cast<const NativeControl*>(button);
        // Hidden buttons, other roles and buttons that are not native controls do not restrict the
        // placement.
        if (button->isVisible() && native && native->GetButtonRole() == NativeControl::ButtonRole::Push)
            buttons.push_back(FromQt(ScreenRectOf(button)));
    }
    return buttons;
}

} // namespace

LNativeTooltip::LNativeTooltip(QWidget* owner, Shape shape)
    : QWidget(owner, Qt::ToolTip | Qt::WindowTransparentForInput), m_shape(shape)
{
    // Showing the tip must not take the focus from the field or window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont small = font();
    small.setPixelSize(kFontPixels);
    setFont(small);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &QWidget::hide);
}

void LNativeTooltip::SetText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // Uses the last placement, so a visible tip resizes where it is. Its timer keeps running.
    Arrange();
}

void LNativeTooltip::ShowAtScreenPoint(const QPoint& point)
{
    // A tip at a point belongs to no control, so Control() must not name an earlier one.
    m_control.clear();
    m_placement = PlaceTipAtPoint(Measure(), {point.x(), point.y()}, m_placement.place, ScreenAround(point));
    Show();
}

void LNativeTooltip::ShowAtControl(QWidget* control)
{
    // A guarded pointer, which turns null if the control is destroyed while the tip is up.
    m_control = control;
    const QRect onScreen = ScreenRectOf(control);
    m_placement =
        PlaceTipAtControl(Measure(), FromQt(onScreen), ScreenAround(onScreen.center()), PushButtonsBeside(control));
    Show();
}

bool LNativeTooltip::eventFilter(QObject* watched, QEvent* event)
{
    // A press reaches the native window first and once. So a tip that the press itself brings up stays.
    const bool pressed = event->type() == QEvent::MouseButtonPress && watched->isWindowType();
    // The tip has its own place on the screen and would not follow when the owner's window moves.
    const bool ownerLeft =
        (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide || event->type() == QEvent::Move) &&
        watched == parentWidget()->window();
    if (pressed || ownerLeft)
        hide();
    // The event is only observed and still reaches its receiver.
    return false;
}

void LNativeTooltip::hideEvent(QHideEvent*)
{
    m_timeout.stop();
    // The filter sees the events of the whole application, so it is installed only while the tip
    // is up.
    qApp->removeEventFilter(this);
}

void LNativeTooltip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kFillColor);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(m_outline, QPen(Qt::gray));
    painter.setPen(Qt::black);
    painter.drawText(m_body.adjusted(Margin(), Margin(), -Margin(), -Margin()), kTextFlags, m_text);
}

int LNativeTooltip::Margin() const
{
    return m_shape == Shape::Bubble ? 6 : 3;
}

TipShape LNativeTooltip::Measure() const
{
    // The height of 0 sets no limit, since only the width makes the text wrap. With a bubble's
    // margin of 6, a text of 100 by 14 gives a body of 112 by 26.
    const QSize text = fontMetrics().boundingRect(QRect(0, 0, kWidestText, 0), kTextFlags, m_text).size();
    return {{text.width() + 2 * Margin(), text.height() + 2 * Margin()}, m_shape == Shape::Bubble ? kArrowSize : 0};
}

PixelRect LNativeTooltip::ScreenAround(const QPoint& point) const
{
    const QScreen* under = QGuiApplication::screenAt(point);
    // A point that lies on no screen falls back to the tip's own screen.
    return FromQt((under ? under : screen())->geometry());
}

void LNativeTooltip::Arrange()
{
    const TipShape shape = Measure();
    const QRect frame = ToQt(TipFrame(shape, m_placement));
    // Frame and body come in screen coordinates, while painting needs the body relative to the
    // window's corner.
    m_body = ToQt(TipBody(shape, m_placement)).translated(-frame.topLeft());
    setGeometry(frame);

    // A pen one pixel wide is centred on its path, so half a pixel inwards puts the line on whole
    // pixels and keeps it within the window.
    const QRectF body = QRectF(m_body).adjusted(0.5, 0.5, -0.5, -0.5);
    m_outline.clear();
    if (m_shape == Shape::Plain) {
        m_outline.addRect(body);
    } else {
        m_outline.addRoundedRect(body, kCornerRadius, kCornerRadius);
        QPainterPath arrow;
        arrow.addPolygon(ArrowFrom(body, QPoint(m_placement.anchor.x, m_placement.anchor.y) - frame.topLeft()));
        // Joining the shapes removes the line between body and arrow.
        m_outline = m_outline.united(arrow);
        // A mask, since a translucent window would need a compositor.
        const QPainterPath covered = m_outline.united(QPainterPathStroker().createStroke(m_outline));
        // The mask includes the stroke, or the outer half of the outline would be cut off.
        setMask(covered.toFillPolygon().toPolygon());
    }
    update();
}

void LNativeTooltip::Show()
{
    // This also takes down a tip that is still up from an earlier call.
    if (m_text.isEmpty() || !parentWidget()->isVisible() || IsBlockedByModalWindow(parentWidget()))
        return hide();
    Arrange();
    show();
    // Installing the same filter again does not double it, so Show may run while the tip is
    // visible.
    qApp->installEventFilter(this);
    // Starting a running timer begins its 10 seconds anew.
    m_timeout.start(kShownMs);
}

void ShowBubbleTipAtControl(const QWidget* control, std::string_view text)
{
    // Nothing happens if the control's window does not offer tips.
    if (auto* tips = dynamic_cast<LWindowTips*>(WindowOf(control)))
        tips->ShowBubbleTip(ControlIdOf(control), text);
}

void HideBubbleTipOfOtherControls(const QWidget* control)
{
    auto* tips = dynamic_cast<LWindowTips*>(WindowOf(control));
    // A tip at this same control stays up while its text changes.
    if (tips && !tips->IsBubbleTipAt(ControlIdOf(control)))
        tips->HideBubbleTip();
}

} // namespace tolvane
