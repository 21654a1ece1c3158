/*
 * Ties a widget to its window through Qt properties, which hold its id and its command slots, so
 * any QWidget can be a control without a special base class. Commands travel from the widget to
 * the content view around it and on to that view's window, which is looked up anew for every
 * command. The focus functions work on the top-level window, where an edited text may sit in
 * another content view than the widget.
 */
#include "gui/widgets/native_control.h"

#include "gui/widgets/content_view.h"
#include "gui/widgets/native_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tolvane {
namespace {

constexpr const char* kIdProperty = "controlId";

// Every key has a property of its own: the key with the value 2 is stored as "command2".
QByteArray SlotProperty(CommandKey key)
{
    return "command" + QByteArray::number(static_cast<int>(key));
}

// A null widget and a property that was never set both read -1; a stored 0 stays 0.
int IntProperty(const QWidget* widget, const char* name)
{
    const QVariant value = widget ? widget->property(name) : QVariant();
    return value.isValid() ? value.toInt() : -1;
}

} // namespace

void AdoptControl(LWindowBase& window, int id, QWidget* control, const PixelRect& rect)
{
    // setParent() hides a widget even if the parent stays the same, so it is called only for a
    // real change, and show() comes last.
    if (control->parentWidget() != window.GetView())
        control->setParent(window.GetView());
    RegisterControl(window, id, control);
    // A NativeControl may place itself. Plain Qt widgets, and controls that decline, get the
    // rectangle directly.
    auto* native = dynamic_cast<NativeControl*>(control);
    if (!native || !native->Place(ToQt(rect)))
        control->setGeometry(ToQt(rect));
    control->show();
}

void RegisterControl(LWindowBase& window, int id, QWidget* part)
{
    part->setProperty(kIdProperty, id);
    if (ContentView* view = window.GetContentView())
        view->Register(id, part);
}

int ControlIdOf(const QWidget* control)
{
    return IntProperty(control, kIdProperty);
}

LWindowBase* WindowOf(const QWidget* widget)
{
    const ContentView* view = ContentView::Around(widget);
    // Null as well for a widget that is in no content view.
    return view ? view->Window().Get() : nullptr;
}

void SetCommandSlot(QWidget* control, CommandKey key, int command)
{
    if (control)
        control->setProperty(SlotProperty(key), command);
}

int GetCommandSlot(const QWidget* control, CommandKey key)
{
    return IntProperty(control, SlotProperty(key));
}

bool RaiseCommand(const QWidget* control, CommandKey key, intptr_t extra)
{
    // An empty slot is passed on too, because the window then still updates its controls.
    return SendCommand(control, GetCommandSlot(control, key), extra);
}

bool SendCommand(const QWidget* sender, int command, intptr_t extra)
{
    LWindowBase* window = WindowOf(sender);
    return window && window->SendCommandToSelf(command, extra);
}

void PostCommand(const QWidget* sender, int command, intptr_t extra)
{
    if (const LWindowBase* window = WindowOf(sender); window && command >= 0)
        window->PostCommandToSelf(command, extra);
}

void LoseEditControlFocus(const QWidget* widget)
{
    // The focus widget of this top-level window, which it remembers even while another window is
    // active.
    QWidget* focus = widget ? widget->window()->focusWidget() : nullptr;
    if (ContentView* view = ContentView::Around(focus); view && IsTextEditor(focus))
        view->TakeFocusFrom(focus);
}

void RegainEditControlFocus(const QWidget* widget)
{
    // Works only while a content view itself has the focus. Once another widget has taken it, the
    // cast gives null and nothing moves.
    if (auto* view = widget ? dynamic_cast<ContentView*>(widget->window()->focusWidget()) : nullptr)
        view->GiveFocusBack();
}

bool IsBlockedByModalWindow(const QWidget* widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    // Widgets inside the modal window itself are not blocked.
    return modal && modal != widget->window();
}

bool IsTextEditor(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    // A combo box that is not editable has no line edit, and the null ends as false.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return IsTextEditor(combo->lineEdit());
    // Matched by class name, which covers derived classes such as QSpinBox and QDateTimeEdit.
    return widget && widget->inherits("QAbstractSpinBox");
}

void MakeDefaultButton(QWidget* button)
{
    // The button has to be inside its window by now; without a NativeWindow around it, the call
    // does nothing.
    if (NativeWindow* window = NativeWindow::Around(button))
        window->SetDefaultButton(button);
}

void MakeCancelButton(QWidget* button)
{
    if (NativeWindow* window = NativeWindow::Around(button))
        window->SetCancelButton(button);
}

} // namespace tolvane
