// Every kind of button. One class draws them all, because a button can change its kind after it has been made.
#pragma once

#include "gui/core/button_controls.h"
#include "gui/paint/gui_image.h"
#include "gui/widgets/native_control.h"

#include <QAbstractButton>

#include <vector>

class QStyleOptionButton;
class QStylePainter;

namespace tolvane {

class LNativeButton : public QAbstractButton, public NativeControl {
public:
    enum class Kind { Cool, Push, Help, CheckButton, CheckBox, Radio, DropDown, Disclosure };

    LNativeButton(Kind kind, std::string_view title);

    Kind GetKind() const { return m_kind; }
    void SetKind(Kind kind);
    void SetTitle(std::string_view title);
    void SetImage(const LGuiImage& image);
    void SetTextPosition(LButtonStyle::TextPosition position) { m_textPosition = position; }
    void SetBorderOnHover(bool onlyOnHover);
    void SetTextColor(const QColor& color);
    void SetCustomDraw(LCoolButtonContainer* container);
    // Radio buttons of one parent and one group exclude each other, and are one stop for Tab.
    void SetRadioGroup(int group);

    // The state that the program last gave a check button.
    bool IsHeldDown() const { return m_kind == Kind::CheckButton && m_heldDown; }
    void SetHeldDown(bool down);

    QSize sizeHint() const override;
    QString Title() const override { return m_title; }
    ButtonRole GetButtonRole() const override;
    void ShowAsDefault(bool isDefault) override;
    void Press() override { click(); }
    bool PressesOnReturn() const override;

protected:
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool HasIndicator() const { return m_kind == Kind::CheckBox || m_kind == Kind::Radio; }
    bool SendsOnPress() const;
    void SendCommandUp();
    std::vector<LNativeButton*> RadioSet() const; // in the order they were made
    void UncheckOtherRadioButtons();
    void TakeRadioTabStop();
    void CheckNeighbourInSet(int step);

    QStyleOptionButton StyleOption() const;
    void PaintCustom(QPainter& painter) const;
    void PaintWithIndicator(QStylePainter& painter) const;
    void PaintDropDownArrow(QStylePainter& painter) const;
    void PaintLabel(QStylePainter& painter, const QRect& area) const;
    QString WithMnemonic(const QString& shown) const;

    Kind m_kind = Kind::Cool;
    QString m_title;
    LButtonStyle::TextPosition m_textPosition = LButtonStyle::TextPosition::Default;
    LCoolButtonContainer* m_customDraw = nullptr;
    int m_radioGroup = 0;
    bool m_borderOnHover = false;
    bool m_default = false;
    bool m_heldDown = false;
    bool m_mousePressed = false;
};

} // namespace tolvane
