/*
 * Creates one-line inputs and edit views under a control id, and later reaches them through that
 * id alone. An id does not tell which kind of widget it names, so the functions try one class
 * after another with FindControl and act on the first match. An id that matches none is ignored by
 * the setters and reads as an empty text. GetItemTextLen, GetItemTextTrimmed and GetItemInt build
 * on GetItemText, so they accept the same kinds of control as it does.
 */
#include "gui/core/text_controls.h"

#include "base/text.h"
#include "gui/widgets/choice_views.h"
#include "gui/widgets/edit_view.h"
#include "gui/widgets/label.h"
#include "gui/widgets/text_input.h"

#include <QApplication>

namespace tolvane {

void LTextControls::AddTextInput(int id, const LEditFlags& flags, int x, int y, int width)
{
    AddControl<LNativeTextInput>(*this, id, {x, y, width, kLineHeight}, flags);
}

void LTextControls::AddTextInputDefault(int id, const LEditFlags& flags)
{
    // Only the position and width of the unplaced rectangle are passed on; the height is
    // kLineHeight here too.
    AddTextInput(id, flags, kUnplacedRect.x, kUnplacedRect.y, kUnplacedRect.width);
}

void LTextControls::AddEditView(int id, const LEditFlags& flags)
{
    AddControl<LNativeEditView>(*this, id, kUnplacedRect, flags);
}

void LTextControls::AddEditViewAt(int id, const LEditFlags& flags, int x, int y, int width, int height)
{
    AddControl<LNativeEditView>(*this, id, {x, y, width, height}, flags);
}

void LTextControls::AddEditViewFlags(int id)
{
    AddEditView(id, {.border = true, .verticalScroll = true});
}

void LTextControls::SetItemText(int id, std::string_view text)
{
    if (auto* input = FindControl<LNativeTextInput>(*this, id))
        input->SetText(ToQt(text));
    else if (auto* view = FindControl<LNativeEditView>(*this, id))
        view->SetText(ToQt(text));
    else if (auto* label = FindControl<LNativeTextStatic>(*this, id))
        label->setText(ToQt(text));
    else if (auto* combo = FindControl<LNativeComboBox>(*this, id))
        combo->SetText(ToQt(text));
}

std::string LTextControls::GetItemText(int id) const
{
    if (const auto* input = FindControl<LNativeTextInput>(*this, id))
        return FromQt(input->text());
    if (const auto* view = FindControl<LNativeEditView>(*this, id))
        return FromQt(view->toPlainText());
    if (const auto* label = FindControl<LNativeTextStatic>(*this, id))
        return FromQt(label->text());
    if (const auto* combo = FindControl<LNativeComboBox>(*this, id))
        return FromQt(combo->currentText());
    return {};
}

std::string LTextControls::GetItemTextLen(int id, size_t size) const
{
    // One byte is kept back for the terminator: a size of 10 allows 9 bytes of text. A size of 0
    // is raised to 1 first, since subtracting from an unsigned 0 would wrap round to a huge limit.
    return std::string(CutUtf8(GetItemText(id), std::max<size_t>(size, 1) - 1));
}

std::string LTextControls::GetItemTextTrimmed(int id) const
{
    return std::string(Trim(GetItemText(id)));
}

long LTextControls::GetItemInt(int id) const
{
    return ParseNumber(GetItemText(id));
}

void LTextControls::SetTextLimit(int id, size_t length)
{
    if (auto* input = FindControl<LNativeTextInput>(*this, id))
        input->SetMaximumLength(length);
    else if (auto* view = FindControl<LNativeEditView>(*this, id))
        view->SetMaximumLength(length);
}

void LTextControls::SetEditSelection(int id, int first, int last)
{
    // Both ends count, so 2 to 4 selects 3 characters. A last before first, such as 5 to 3, would
    // give -1 and becomes an empty selection.
    const int length = std::max(0, last - first + 1);
    // QLineEdit refuses a start outside its text, so a first of 9 in a text of 4 characters is
    // moved to 4, the end.
    if (auto* input = FindControl<LNativeTextInput>(*this, id))
        input->setSelection(std::clamp(first, 0, static_cast<int>(input->text().size())), length);
    else if (auto* view = FindControl<LNativeEditView>(*this, id))
        view->Select(first, length);
}

void LTextControls::SetInputFilter(int id, LInputFilter filter)
{
    if (auto* input = FindControl<LNativeTextInput>(*this, id))
        input->SetFilter(std::move(filter));
    else if (auto* combo = FindControl<LNativeComboBox>(*this, id))
        combo->SetFilter(std::move(filter));
}

void LTextControls::SetInputPrompt(int id, std::string_view text)
{
    if (auto* input = FindControl<LNativeTextInput>(*this, id))
        input->setPlaceholderText(ToQt(text));
}

void LTextControls::SetControlCommandForKey(int id, int command)
{
    SetControlCommand(id, CommandKey::Change, command);
}

void LTextControls::SetInputCommandForKey(int id, int command)
{
    SetControlCommand(id, CommandKey::Paste, command);
}

bool LTextControls::IsInputBeingEdited(int id) const
{
    const QWidget* control = GetControlHandle(id);
    // This asks the control's own window, which remembers its focus widget even while another
    // window is active. The focus may also sit on a child inside the control, hence the ancestor
    // test.
    const QWidget* focus = control ? control->window()->focusWidget() : nullptr;
    return focus && (focus == control || control->isAncestorOf(focus));
}

bool LTextControls::IsFocusEditable()
{
    return QApplication::focusWidget() && IsTextEditor(QApplication::focusWidget());
}

bool LTextControls::IsFocusRichText()
{
    // The cast gives null both when nothing has the focus and when the focused widget is no
    // QTextEdit, so either case answers false.
    const auto* view = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    return view && view->acceptRichText();
}

} // namespace tolvane
