/*
 * Runs a one-line input that asks a rule about the user's edits and reports changes, focus, clicks
 * and the end of editing as commands. A typed edit goes from QLineEdit to the validator, which
 * calls Accepts, and only an accepted one arrives at TextChanged. Texts set by the program pass
 * through SetTextQuietly, which tells the validator first. m_editing makes sure that one stretch
 * of editing is reported as ended once, whether by Return or by loss of focus.
 */
#include "gui/widgets/text_input.h"

#include "gui/widgets/label.h"
#include "gui/widgets/tip_window.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

#include <limits>

namespace tolvane {

QValidator::State EditValidator::validate(QString& text, int&) const
{
    // Text equal to the last accepted one passes without asking, so a repeated check does not call
    // the rule again.
    if (text != m_current && !m_rule(text, m_current))
        return Invalid;
    // This is what the next edit is compared with, so it may only change once the text is
    // accepted.
    m_current = text;
    return Acceptable;
}

bool RefuseAsNotANumber(QWidget* control)
{
    // The zero timer waits for the event loop, so the tip comes up after the key press is dealt
    // with. With the control as context, the call is dropped if the control is destroyed first.
    QTimer::singleShot(0, control, [control] { ShowBubbleTipAtControl(control, "You can only type a number here."); });
    return false;
}

bool EndsEditing(const QFocusEvent& focusOut)
{
    return focusOut.reason() != Qt::PopupFocusReason && focusOut.reason() != Qt::ActiveWindowFocusReason &&
           focusOut.reason() != Qt::MenuBarFocusReason;
}

bool IsReturnKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

LNativeTextInput::LNativeTextInput(const LEditFlags& flags)
    : m_validator(new EditValidator(this, std::bind_front(&LNativeTextInput::Accepts, this))),
      m_integersOnly(flags.digitsOnly)
{
    // QLineEdit's own limit would cut text short without a word. The limit that counts here is the
    // one in Accepts, which refuses the edit as a whole.
    setMaxLength(std::numeric_limits<int>::max());
    setEchoMode(flags.password ? Password : Normal);
    setReadOnly(flags.readOnly);
    setAlignment(ToQt(flags.alignment) | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAcceptDrops(false); // dropped files are the window's
    setValidator(m_validator);
    // Qt sends textEdited for the user's edits only, not for setText, so SetText has to report by
    // itself.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_editing = true;
        TextChanged();
    });
}

void LNativeTextInput::SetText(const QString& text)
{
    // The change is reported even if the text was already the same.
    SetTextQuietly(text);
    if (!IsPassword())
        TextChanged();
}

void LNativeTextInput::SetTextQuietly(const QString& newText)
{
    // Windows write their values back after every command, which must not move the caret.
    if (newText == text())
        return;
    // Must come before setText, so that the validator already knows the text when it sees it.
    m_validator->Trust(newText);
    setText(newText);
    // Shows the beginning of a long text while the user is not in the field.
    if (!hasFocus())
        setCursorPosition(0);
}

void LNativeTextInput::EditingEnded()
{
    Report(CommandKey::EndEditing);
}

void LNativeTextInput::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Leaving the field therefore reports an end of editing even if nothing was typed.
    m_editing = true;
    if (GetCommandSlot(this, CommandKey::Focus) != kNoCommand)
        RaiseCommand(this, CommandKey::Focus);
}

void LNativeTextInput::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (EndsEditing(*event))
        EndEditing();
}

void LNativeTextInput::keyPressEvent(QKeyEvent* event)
{
    if (IsReturnKey(*event)) {
        EndEditing();
        event->ignore(); // on to the default button
    } else if (event->matches(QKeySequence::Paste) && PasteIsCommand()) {
        RaiseCommand(this, CommandKey::Paste);
    } else {
        QLineEdit::keyPressEvent(event);
    }
}

void LNativeTextInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        RaiseCommand(this, CommandKey::ContextMenu);
        return;
    }
    QLineEdit::mousePressEvent(event);
    RaiseCommand(this, CommandKey::FieldClick);
}

void LNativeTextInput::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button would paste behind the window's back.
    if (event->button() != Qt::MiddleButton || !PasteIsCommand())
        QLineEdit::mouseReleaseEvent(event);
}

bool LNativeTextInput::Accepts(const QString& proposed, const QString& current)
{
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]*$"));

    // A filter decides alone, so the maximum length is not checked beside it. With integers only,
    // the filter is not asked.
    if (m_filter && !m_integersOnly)
        return WindowOf(this) && m_filter(FromQt(proposed));
    // A text that is already too long can still be shortened: with a limit of 5 and 8 characters
    // present, an edit down to 7 passes, while one that leaves 8 is refused. A limit of 0 means
    // none.
    if (m_maximumLength != 0 && std::cmp_greater(proposed.size(), m_maximumLength) && proposed.size() >= current.size())
        return false;
    // The pattern also takes an empty text and a lone minus sign, or a negative number could not
    // be typed from the start.
    return !m_integersOnly || integer.match(proposed).hasMatch() || RefuseAsNotANumber(this);
}

bool LNativeTextInput::PasteIsCommand() const
{
    return GetCommandSlot(this, CommandKey::Paste) != kNoCommand;
}

void LNativeTextInput::TextChanged()
{
    HideBubbleTipOfOtherControls(this);
    Report(CommandKey::Change);
}

void LNativeTextInput::EndEditing()
{
    // Clears the flag before the report, so a loss of focus during or after it does not report
    // again.
    if (std::exchange(m_editing, false))
        EditingEnded();
}

void LNativeTextInput::Report(CommandKey key)
{
    const int command = GetCommandSlot(this, key);
    // Without a command of its own the event goes out under the control's id, except for a
    // password field, which then sends kNoCommand.
    SendCommand(this, command != kNoCommand || IsPassword() ? command : ControlIdOf(this));
}

} // namespace tolvane
