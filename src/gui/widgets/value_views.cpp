/*
 * Shows and edits single values on top of Qt's slider, progress bar, scroll bar and date-time
 * edit, with the state kept mostly in the Qt base classes. In the track bar, the mouse and the
 * keyboard change the value, which arrives in ValueChanged() and goes out through RaiseCommand,
 * while SetRange and SetPosition block the signals and so stay silent. The volume slider puts such
 * a track bar between two pictures and lays the three out by hand on resize.
 */
#include "gui/widgets/value_views.h"

#include "gui/widgets/native_control.h"
#include "gui/widgets/passive_views.h"
#include "gui/widgets/tip_window.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>

namespace tolvane {
namespace {

constexpr int kTickIntervals = 10;
constexpr int kProgressSteps = 10'000;

} // namespace

LNativeTrackBar::LNativeTrackBar() : QSlider(Qt::Horizontal)
{
    // A click does not move the keyboard focus here, so mousePressEvent deals with it through
    // LoseEditControlFocus.
    setFocusPolicy(Qt::TabFocus);
    SetRange(0, 100);
    connect(this, &QSlider::valueChanged, this, [this] { ValueChanged(); });
}

void LNativeTrackBar::SetRange(int minimum, int maximum)
{
    const QSignalBlocker quiet(this);
    setRange(minimum, maximum);
    // The 64-bit difference cannot overflow, even over the full int range. 0 to 100 gives 10; 0 to
    // 5 would give 0 and is raised to 1, so that a page step still moves the knob.
    const int interval = static_cast<int>(std::max<int64_t>(1, (int64_t{maximum} - minimum) / kTickIntervals));
    setTickInterval(interval);
    setPageStep(interval);
}

void LNativeTrackBar::SetPosition(int position)
{
    const QSignalBlocker quiet(this);
    setValue(position);
}

void LNativeTrackBar::ShowValueWhileDragged()
{
    if (!m_valueTip)
        m_valueTip = new LNativeTooltip(this, LNativeTooltip::Shape::Bubble);
}

void LNativeTrackBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    LoseEditControlFocus(this);
    // Goes out before the knob can jump, so SliderPress comes ahead of the Slider command that
    // setValue raises.
    RaiseCommand(this, CommandKey::SliderPress);
    // The knob jumps to the pointer, where the press then takes hold of it.
    if (!KnobRect().contains(event->pos()))
        setValue(ValueAt(event->pos()));
    QSlider::mousePressEvent(event);
    event->accept();
}

void LNativeTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    QSlider::mouseReleaseEvent(event);
    if (m_valueTip)
        m_valueTip->hide();
    RaiseCommand(this, CommandKey::SliderRelease);
}

void LNativeTrackBar::resizeEvent(QResizeEvent*)
{
    const bool vertical = height() > width();
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // Qt puts the minimum of a vertical slider at the bottom. Inverting the appearance moves it to
    // the top, and inverting the controls makes keys and wheel agree.
    setInvertedAppearance(vertical);
    setInvertedControls(vertical);
    // In less room, the marks would push the knob over the edge.
    setTickPosition(std::min(width(), height()) >= kThicknessWithTicks ? TicksBelow : NoTicks);
}

QRect LNativeTrackBar::KnobRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int LNativeTrackBar::ValueAt(const QPoint& point) const
{
    const bool vertical = orientation() == Qt::Vertical;
    const int knob = vertical ? KnobRect().height() : KnobRect().width();
    // The knob travels the length minus its own size and is centred on the pointer. With a width
    // of 110, a knob of 10 and a range of 0 to 100, x = 55 becomes 50 of 100 and gives 50. Points
    // beyond the ends give the minimum or the maximum.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), (vertical ? point.y() : point.x()) - knob / 2,
                                           (vertical ? height() : width()) - knob);
}

void LNativeTrackBar::ValueChanged()
{
    // The slider is down only once the base class has handled the press, so the jump in
    // mousePressEvent and the keyboard change the value without showing the tip.
    if (m_valueTip && isSliderDown()) {
        m_valueTip->SetText(QString::number(value()));
        m_valueTip->ShowAtScreenPoint(mapToGlobal(QPoint(KnobRect().center().x(), KnobRect().bottom())));
    }
    RaiseCommand(this, CommandKey::Slider);
}

LNativeProgressBar::LNativeProgressBar()
{
    setTextVisible(false);
    SetIndeterminate(false);
}

void LNativeProgressBar::SetFraction(double fraction)
{
    // Negative fractions and NaN fail the comparison and give 0, those above 1 are capped, and
    // 0.25 gives 2500.
    m_steps = fraction > 0 ? qRound(std::min(fraction, 1.0) * kProgressSteps) : 0;
    if (maximum() > 0)
        setValue(m_steps);
}

void LNativeProgressBar::SetIndeterminate(bool indeterminate)
{
    // Qt shows a busy bar when both ends are 0. The range comes first because setValue ignores a
    // value outside it.
    setRange(0, indeterminate ? 0 : kProgressSteps);
    setValue(indeterminate ? 0 : m_steps);
    update();
}

LNativeVolumeSlider::LNativeVolumeSlider(int command, ImageId quiet, ImageId loud)
    : m_trackBar(new LNativeTrackBar), m_quiet(new LNativeImageControl), m_loud(new LNativeImageControl)
{
    for (QWidget* part : std::initializer_list<QWidget*>{m_trackBar, m_quiet, m_loud})
        part->setParent(this);
    m_quiet->SetImage(LGuiImage(quiet));
    m_loud->SetImage(LGuiImage(loud));
    m_trackBar->ShowValueWhileDragged();
    SetCommandSlot(m_trackBar, CommandKey::Slider, command);
}

void LNativeVolumeSlider::resizeEvent(QResizeEvent*)
{
    constexpr int kIconSize = 23;
    constexpr int kGap = 5;
    m_quiet->setGeometry(0, 0, kIconSize, kIconSize);
    m_trackBar->setGeometry(kIconSize + kGap, 0, width() - 2 * kIconSize - kGap, kIconSize);
    m_loud->setGeometry(width() - kIconSize, 0, kIconSize, kIconSize);
}

LNativeScrollBar::LNativeScrollBar(Qt::Orientation orientation) : QScrollBar(orientation)
{
    // Only the user triggers an action, but the value follows it afterwards.
    connect(this, &QScrollBar::actionTriggered, this, [this] {
        setValue(sliderPosition());
        RaiseCommand(this, CommandKey::ScrollBar);
    });
}

LNativeDateTime::LNativeDateTime() : QDateTimeEdit(QDateTime::currentDateTime())
{
    // Connected after the initial time is set, which therefore raises nothing. No signal is
    // blocked here, so a later change by the program raises the command too.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { RaiseCommand(this, CommandKey::Date); });
}

} // namespace tolvane
