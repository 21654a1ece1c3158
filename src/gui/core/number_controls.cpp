/*
 * Gives dialogs number inputs, track bars and progress bars that are addressed by control id. The
 * methods of LNumberControls look the control up at every call and keep no state of their own;
 * with no matching control, setters do nothing and getters return 0. NumberInputParams does keep
 * its limits and sends them to a number input again after each change, once Apply has named the
 * window and the id.
 */
#include "gui/core/number_controls.h"

#include "gui/widgets/native_control.h"
#include "gui/widgets/number_input.h"
#include "gui/widgets/value_views.h"

#include <algorithm>
#include <climits>

namespace tolvane {
namespace {

// 1.29 * 17 + 0.5 = 22.43, so 22 pixels.
constexpr int kNumberInputHeight = CharsHigh(1.29);
constexpr int kTrackBarHeight = LNativeTrackBar::kThicknessWithTicks;
constexpr int kProgressBarHeight = 16;

int Truncated(double value)
{
    // Clamped first, because converting a double outside the range of int is undefined. Fractions
    // are cut toward zero: 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT_MAX.
    return static_cast<int>(std::clamp<double>(value, INT_MIN, INT_MAX));
}

LNativeInputUpDown* FindNumberInput(const LWindowBase* window, int id)
{
    return window ? FindControl<LNativeInputUpDown>(*window, id) : nullptr;
}

} // namespace

void LNumberControls::AddUpDownInput(int id, const LEditFlags& flags, int x, int y, int width)
{
    if (auto* input = AddControl<LNativeInputUpDown>(*this, id, {x, y, width, kNumberInputHeight}, flags)) {
        // Takes the next id as well, so the caller must leave `id + 1` free.
        RegisterControl(*this, id + 1, input->TextField());
        // Makes typing in the inner field report the id of the whole control instead of the
        // field's own.
        SetCommandSlot(input->TextField(), CommandKey::Change, id);
    }
}

void LNumberControls::SetUpDownRange(int id, int minimum, int maximum, int step)
{
    if (auto* input = FindNumberInput(this, id))
        input->SetRange(minimum, maximum, step);
}

void LNumberControls::SetUpDownValue(int id, int value)
{
    if (auto* input = FindNumberInput(this, id))
        input->SetValue(value);
}

int LNumberControls::GetUpDownValue(int id) const
{
    const auto* input = FindNumberInput(this, id);
    // With a range of 1 to 10 and 25 typed, this gives 10 where GetUpDownRawValue gives 25. The 0
    // for a missing control may lie outside the range.
    return input ? Truncated(input->ClampedValue()) : 0;
}

int LNumberControls::GetUpDownRawValue(int id) const
{
    const auto* input = FindNumberInput(this, id);
    return input ? Truncated(input->Value()) : 0;
}

void LNumberControls::AddTrackBar(int id)
{
    // Only the height is fixed here; the position and width are placeholders.
    AddControl<LNativeTrackBar>(*this, id, {kUnplacedRect.x, kUnplacedRect.y, kUnplacedRect.width, kTrackBarHeight});
}

void LNumberControls::SetTrackBarRange(int id, int minimum, int maximum)
{
    if (auto* bar = FindControl<LNativeTrackBar>(*this, id))
        bar->SetRange(minimum, maximum);
}

void LNumberControls::SetTrackBarPos(int id, int position)
{
    if (auto* bar = FindControl<LNativeTrackBar>(*this, id))
        bar->SetPosition(position);
}

int LNumberControls::GetTrackBarPos(int id) const
{
    const auto* bar = FindControl<LNativeTrackBar>(*this, id);
    return bar ? bar->value() : 0;
}

void LNumberControls::SetTrackBarCommand(int id, int command)
{
    SetControlCommand(id, CommandKey::Slider, command);
}

void LNumberControls::AddProgressBar(int id, int x, int y, int width)
{
    AddControl<LNativeProgressBar>(*this, id, {x, y, width, kProgressBarHeight});
}

void LNumberControls::AddProgressBarDefault(int id)
{
    AddControl<LNativeProgressBar>(*this, id, kUnplacedRect);
}

void LNumberControls::SetProgress(int id, double fraction)
{
    if (auto* bar = FindControl<LNativeProgressBar>(*this, id))
        bar->SetFraction(fraction);
}

void LNumberControls::StartProgressIndeterminate(int id)
{
    if (auto* bar = FindControl<LNativeProgressBar>(*this, id))
        bar->SetIndeterminate(true);
}

void LNumberControls::StopProgressIndeterminate(int id)
{
    if (auto* bar = FindControl<LNativeProgressBar>(*this, id))
        bar->SetIndeterminate(false);
}

void NumberInputParams::Apply(LWindowBase& window, int id)
{
    m_window = WindowRef(window);
    m_id = id;
    // The input should exist by now: if it is not found, the settings reach it only with a later
    // setter call.
    Configure();
}

void NumberInputParams::SetDecimals(int count)
{
    // An id of 0 marks the time before Apply, when a change is dropped and not saved for later.
    if (m_id != 0)
        m_decimals = count == 0 ? kDefaultDecimals : count;
    Configure();
}

void NumberInputParams::SetMinimum(double minimum)
{
    if (m_id != 0)
        m_minimum = minimum;
    Configure();
}

void NumberInputParams::SetMaximum(double maximum)
{
    if (m_id != 0)
        m_maximum = maximum;
    Configure();
}

void NumberInputParams::SetValue(double value)
{
    // The value is not stored here, so one set before Apply is lost.
    if (auto* input = FindNumberInput(m_window.Get(), m_id))
        input->SetValue(value);
}

double NumberInputParams::GetValue() const
{
    const auto* input = FindNumberInput(m_window.Get(), m_id);
    return input ? input->Value() : 0;
}

void NumberInputParams::Configure() const
{
    // Sends all the settings together, as a setter changes just one of them. The lookup also
    // covers a window that has closed since Apply.
    if (auto* input = FindNumberInput(m_window.Get(), m_id)) {
        input->SetDecimalPlaces(m_decimals);
        input->SetRange(m_minimum, m_maximum, m_step);
    }
}

} // namespace tolvane
