// A text field with arrows beside it. Unlike a spin box it keeps a number that is out of range, and says why.
#pragma once

#include "gui/core/text_controls.h"

#include <QWidget>

class QToolButton;

namespace tolvane {

class LNativeTextInput;

class LNativeInputUpDown : public QWidget {
public:
    explicit LNativeInputUpDown(const LEditFlags& flags);

    QWidget* TextField() const;
    void SetRange(double minimum, double maximum, double step);
    void SetDecimalPlaces(int places); // 0 for integers

    void SetValue(double value); // the text field sends its id
    double Value() const;
    double ClampedValue() const { return Clamp(Value()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Field;

    QToolButton* AddArrow(Qt::ArrowType direction);
    double Clamp(double value) const;
    void Step(int direction);
    void CheckRange();

    LNativeTextInput* const m_field;
    QToolButton* const m_upArrow;
    QToolButton* const m_downArrow;
    double m_minimum = 0;
    double m_maximum = 59;
    double m_step = 1;
    int m_decimalPlaces = 0;
};

} // namespace tolvane
