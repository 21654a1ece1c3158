// The controls that hold a number: number inputs, track bars and progress bars.
#pragma once

#include "gui/core/text_controls.h"
#include "gui/core/window_base.h"

namespace tolvane {

class LNumberControls : public virtual LWindowBase {
public:
    // A text field with arrows beside it. The field is a text input of its own with the id `id + 1`.
    // Typing and the arrows send `id`; setting the value and ending an edit send `id + 1`.
    // An edit that ends outside the range is kept as typed, and a bubble tip names the range.
    void AddUpDownInput(int id, const LEditFlags& flags, int x, int y, int width);
    void SetUpDownRange(int id, int minimum, int maximum, int step = 1);
    void SetUpDownValue(int id, int value);
    int GetUpDownValue(int id) const;    // clamped to the range
    int GetUpDownRawValue(int id) const; // as typed

    // A track bar sends its command when the user moves it, and none until it is given one.
    void AddTrackBar(int id);
    void SetTrackBarRange(int id, int minimum, int maximum);
    void SetTrackBarPos(int id, int position);
    int GetTrackBarPos(int id) const;
    void SetTrackBarCommand(int id, int command);

    void AddProgressBar(int id, int x, int y, int width);
    void AddProgressBarDefault(int id);
    void SetProgress(int id, double fraction);
    void StartProgressIndeterminate(int id);
    void StopProgressIndeterminate(int id);
};

// Turns a number input into one for decimal fractions. The setters do nothing before Apply.
class NumberInputParams {
public:
    void Apply(LWindowBase& window, int id);
    void SetDecimals(int count); // 0 stands for the default
    void SetMinimum(double minimum);
    void SetMaximum(double maximum);

    void SetValue(double value);
    double GetValue() const; // as typed

private:
    static constexpr int kDefaultDecimals = 3;

    void Configure() const;

    int m_decimals = kDefaultDecimals;
    double m_minimum = 0.002;
    double m_maximum = 3600.0;
    double m_step = 0.1;
    WindowRef m_window;
    int m_id = 0;
};

} // namespace tolvane
