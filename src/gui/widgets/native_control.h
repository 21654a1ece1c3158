// How a Qt widget becomes a control: it is added to a window under an id, found again, and raises commands.
//
// A window's widgets are deleted from the main loop, never inside a handler. So a widget may go on using itself after
// it has raised a command, but has to ask for its window anew: WindowOf() is null once that has been destroyed.
#pragma once

#include "gui/core/window_base.h"
#include "gui/widgets/qt_conversions.h"

#include <QWidget>

#include <utility>

namespace tolvane {

// A second base class for widgets that want a say in what the window does with any control.
class NativeControl {
public:
    virtual ~NativeControl() = default;

    // MoveControl, ShowControl and the layouts end here. Answer true in place of setGeometry() or setVisible().
    virtual bool Place(const QRect&) { return false; }
    virtual bool SetShown(bool) { return false; }

    // The plain text that GetControlTitleWidth and its like measure, in the widget's font().
    virtual QString Title() const { return {}; }

    // Buttons: GetButtonWidth takes the sizeHint() of anything but None.
    enum class ButtonRole { None, Push, CheckBox, Other };
    virtual ButtonRole GetButtonRole() const { return ButtonRole::None; }
    virtual void ShowAsDefault(bool) {}
    virtual void Press() {} // by Return or Escape
    // A push button: while it has the keyboard, Return presses it in place of the default button.
    virtual bool PressesOnReturn() const { return false; }
};

// Makes the widget a child of the window's content view, places it, shows it and gives it its id.
void AdoptControl(LWindowBase& window, int id, QWidget* control, const PixelRect& rect = kUnplacedRect);

// Constructs a control and adopts it. Null if the window has no view.
template <typename Widget, typename... Arguments>
Widget* AddControl(LWindowBase& window, int id, const PixelRect& rect, Arguments&&... arguments)
{
    if (!window.GetView())
        return nullptr;
    auto* control = new Widget(std::forward<Arguments>(arguments)...);
    AdoptControl(window, id, control, rect);
    return control;
}

// Gives an id to a part of a control, such as the text field of a number input, and leaves it where it is.
void RegisterControl(LWindowBase& window, int id, QWidget* part);

// Null unless the id names a control of this class.
template <typename Widget>
Widget* FindControl(const LWindowBase& window, int id)
{
    return dynamic_cast<Widget*>(window.GetControlHandle(id));
}

// The id under which the widget was added, or -1.
int ControlIdOf(const QWidget* control);

// The window whose content view most closely encloses the widget; null once it has been destroyed.
LWindowBase* WindowOf(const QWidget* widget);

// Command slots. An empty one reads kNoCommand.
void SetCommandSlot(QWidget* control, CommandKey key, int command);
int GetCommandSlot(const QWidget* control, CommandKey key);

// Sends the slot's command to the control's window; an empty slot only has the window update its controls.
// True if OnCommand ran.
bool RaiseCommand(const QWidget* control, CommandKey key, intptr_t extra = 0);
bool SendCommand(const QWidget* sender, int command, intptr_t extra = 0);

// Negative commands are not posted.
void PostCommand(const QWidget* sender, int command, intptr_t extra = 0);

// Commits a text that is being edited in the widget's top-level window. Controls call it before they act on a click.
void LoseEditControlFocus(const QWidget* widget);
// Gives the keyboard back to that text, when nothing has taken it since. For a refused action that the user must put
// right.
void RegainEditControlFocus(const QWidget* widget);

// Whether a window other than the widget's own has all the input for now.
bool IsBlockedByModalWindow(const QWidget* widget);

// Whether the widget takes typed text: a line edit, a text edit or an editable combo box that is not read-only.
bool IsTextEditor(const QWidget* widget);

// Return or Escape, when no control has used the key, calls Press() on this button while it is visible and enabled.
// It takes the role from the window's previous such button.
void MakeDefaultButton(QWidget* button);
void MakeCancelButton(QWidget* button);

} // namespace tolvane
