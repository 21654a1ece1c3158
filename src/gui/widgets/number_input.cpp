/*
 * Joins a digits-only text field and two arrow buttons into a numeric input. The field's text is
 * the only record of the number: Value() parses it, and SetValue() formats it back and sends the
 * field's id. The arrows go through Step(), which clamps, while the Up and Down keys do not.
 * CheckRange() runs when editing ends, and shows a tip for a number outside the range instead of
 * changing it.
 */
#include "gui/widgets/number_input.h"

#include "base/format.h"
#include "base/text.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/text_input.h"
#include "gui/widgets/tip_window.h"

#include <QKeyEvent>
#include <QToolButton>

#include <cfloat>
#include <cmath>

namespace tolvane {
namespace {

constexpr int kArrowsWidth = 15;
constexpr int kArrowsGap = 1;

} // namespace

class LNativeInputUpDown::Field : public LNativeTextInput {
public:
    Field(LNativeInputUpDown& input, bool readOnly)
        : LNativeTextInput({.readOnly = readOnly, .digitsOnly = true}), m_input(input)
    {
        setParent(&input);
        // This runs in the initialiser list of the outer object, before its arrows, range and
        // decimal places are set, so nothing may be sent yet.
        SetTextQuietly(QStringLiteral("0"));
    }

protected:
    void EditingEnded() override
    {
        LNativeTextInput::EditingEnded();
        m_input.CheckRange();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // The keys can step past a bound: with 59 as the maximum, Up gives 60, which CheckRange()
        // reports once editing ends.
        if (event->key() == Qt::Key_Up)
            m_input.SetValue(m_input.Value() + m_input.m_step);
        else if (event->key() == Qt::Key_Down)
            m_input.SetValue(m_input.Value() - m_input.m_step);
        else
            LNativeTextInput::keyPressEvent(event);
    }

private:
    LNativeInputUpDown& m_input;
};

LNativeInputUpDown::LNativeInputUpDown(const LEditFlags& flags)
    : m_field(new Field(*this, flags.readOnly)), m_upArrow(AddArrow(Qt::UpArrow)), m_downArrow(AddArrow(Qt::DownArrow))
{
    setFocusProxy(m_field);
}

QWidget* LNativeInputUpDown::TextField() const
{
    return m_field;
}

void LNativeInputUpDown::SetRange(double minimum, double maximum, double step)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
}

void LNativeInputUpDown::SetDecimalPlaces(int places)
{
    m_decimalPlaces = places;
    m_field->SetIntegersOnly(places == 0);
}

void LNativeInputUpDown::SetValue(double value)
{
    const std::string text = FormatDouble(value, m_decimalPlaces, 'f', m_decimalPlaces > 0);
    m_field->SetTextQuietly(ToQt(text == "-0" ? "0" : text));
    SendCommand(m_field, ControlIdOf(m_field));
}

double LNativeInputUpDown::Value() const
{
    // Text that yields no number counts as 0, and so does a NaN, which would slip through the
    // comparisons in Clamp() and CheckRange().
    const double value = StringToDouble(FromQt(m_field->text())).value_or(0);
    return std::isnan(value) ? 0 : value;
}

void LNativeInputUpDown::resizeEvent(QResizeEvent*)
{
    const int middle = height() / 2;
    m_field->setGeometry(0, 0, std::max(0, width() - kArrowsWidth - kArrowsGap), height());
    // The arrows share the line between them.
    m_upArrow->setGeometry(width() - kArrowsWidth, 0, kArrowsWidth, middle + 1);
    m_downArrow->setGeometry(width() - kArrowsWidth, middle - 1, kArrowsWidth, height() - middle + 1);
}

QToolButton* LNativeInputUpDown::AddArrow(Qt::ArrowType direction)
{
    auto* arrow = new QToolButton(this);
    arrow->setArrowType(direction);
    arrow->setAutoRepeat(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    connect(arrow, &QToolButton::clicked, this, [this, direction] { Step(direction == Qt::UpArrow ? 1 : -1); });
    return arrow;
}

// Not std::clamp: the bounds are set one at a time, and may cross in between.
double LNativeInputUpDown::Clamp(double value) const
{
    // With a new minimum of 70 and the old maximum of 59, 65 gives 70 and 80 gives 59.
    return value <= m_minimum ? m_minimum : std::min(value, m_maximum);
}

void LNativeInputUpDown::Step(int direction)
{
    m_field->setFocus();
    // Clamped before and after the step: in a range of 0 to 59, a typed 75 steps down to 58, not
    // to 74.
    SetValue(Clamp(ClampedValue() + direction * m_step));
    RaiseCommand(m_field, CommandKey::Change);
}

void LNativeInputUpDown::CheckRange()
{
    const double clamped = ClampedValue();
    if (std::abs(static_cast<float>(Value()) - static_cast<float>(clamped)) > FLT_EPSILON) {
        ShowBubbleTipAtControl(m_field, FormatString("Please input a number between %s and %s",
                                                     FormatDouble(m_minimum, m_decimalPlaces),
                                                     FormatDouble(m_maximum, m_decimalPlaces)));
        return;
    }
    // Puts the text into its usual form. With one decimal place 2.46 becomes 2.5, and only such a
    // change of value raises Change.
    SetValue(clamped);
    if (Value() != clamped) // rounded to the decimal places
        RaiseCommand(m_field, CommandKey::Change);
}

} // namespace tolvane
