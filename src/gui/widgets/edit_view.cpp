/*
 * Wraps QTextEdit so that typed, pasted and composed text is converted by the flags and checked
 * against the maximum length before it enters the document. Keys and plain pastes go through
 * Insert(), while input methods and rich pastes make their own checks. SetText() and SetRtf()
 * bypass conversion of case and digits as well as the limit, and they block Qt's signals so that
 * TextChanged() reports once. Clicks are told from double clicks by a timer shared between the
 * mouse handlers.
 */
#include "gui/widgets/edit_view.h"

#include "base/file.h"
#include "gui/widgets/label.h"
#include "gui/widgets/rtf.h"
#include "gui/widgets/text_input.h"
#include "platform/desktop.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSyntaxHighlighter>

#include <limits>

namespace tolvane {
namespace {

// The limit that a single-line editor starts with, until SetMaximumLength() replaces it.
constexpr size_t kSingleLineLimit = 32767;

QRegularExpressionMatchIterator FindLinks(const QString& text)
{
    // The last character may not be one of the listed punctuation marks, so a full stop or closing
    // bracket after a link stays outside it.
    static const QRegularExpression link(QStringLiteral(R"(https?://\S*[^\s.,;:!?)])"));
    return link.globalMatch(text);
}

// Colours links in the layout only; the document's own character formats stay as they are.
class LinkHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        QTextCharFormat look;
        look.setForeground(QApplication::palette().link());
        look.setFontUnderline(true);
        for (const QRegularExpressionMatch& link : FindLinks(text))
            setFormat(static_cast<int>(link.capturedStart()), static_cast<int>(link.capturedLength()), look);
    }
};

// The text that the key would put into an editor; empty for all other keys.
QString TypedText(const QKeyEvent& event)
{
    // Tested first, because the key's own text would be a control character. Return therefore
    // counts as a line break even with Ctrl held.
    if (IsReturnKey(event))
        return QStringLiteral("\n");
    const bool shortcut = event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Backspace and Escape also carry text, but as control characters, which do not count as
    // typing. Tab is the exception.
    const bool types =
        !event.text().isEmpty() && (event.text()[0].category() != QChar::Other_Control || event.key() == Qt::Key_Tab);
    return types && !shortcut ? event.text() : QString();
}

} // namespace

LNativeEditView::LNativeEditView(const LEditFlags& flags)
    : m_flags(flags), m_maximumLength(flags.singleLine ? kSingleLineLimit : std::numeric_limits<size_t>::max())
{
    setReadOnly(flags.readOnly);
    setAcceptRichText(flags.richText);
    setFrameShape(flags.border ? StyledPanel : NoFrame);
    setHorizontalScrollBarPolicy(ScrollBarIf(flags.horizontalScroll && !flags.singleLine));
    setVerticalScrollBarPolicy(ScrollBarIf(flags.verticalScroll && !flags.singleLine));
    setLineWrapMode(flags.horizontalScroll || flags.singleLine ? NoWrap : WidgetWidth);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(ToQt(flags.alignment));
    document()->setDefaultTextOption(option);
    if (flags.richText && flags.detectLinks)
        new LinkHighlighter(document());

    m_singleClick.setSingleShot(true);
    connect(&m_singleClick, &QTimer::timeout, this, [this] { RaiseCommand(this, CommandKey::FieldClick); });
    connect(this, &QTextEdit::textChanged, this, [this] { TextChanged(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { RaiseCommand(this, CommandKey::Selection); });
}

void LNativeEditView::SetText(QString text)
{
    if (m_flags.singleLine)
        text.replace(u'\n', u' ');
    // Setting the same text again would move the caret and clear the undo history.
    if (text != toPlainText()) {
        const QSignalBlocker quiet(this);
        setPlainText(text);
    }
    TextChanged();
}

void LNativeEditView::SetRtf(std::string_view rtf)
{
    {
        // The block ends before TextChanged() runs, so the signals of the import are dropped and
        // the change is reported once.
        const QSignalBlocker quiet(this);
        ReadRtf(rtf, *document());
    }
    TextChanged();
}

std::string LNativeEditView::Rtf() const
{
    return WriteRtf(*document());
}

void LNativeEditView::Select(int start, int length)
{
    const int end = Length();
    QTextCursor cursor = textCursor();
    // Both ends are clamped separately: in a text of 5 characters, Select(3, 10) selects 3 to 5,
    // and Select(-2, 4) selects 0 to 2.
    cursor.setPosition(std::clamp(start, 0, end));
    cursor.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool LNativeEditView::LoadText(const std::string& path)
{
    const std::optional<std::string> text = ReadTextFileUtf8(path);
    if (text)
        SetText(ToQt(*text));
    return text.has_value();
}

bool LNativeEditView::LoadRtf(const std::string& path)
{
    const std::optional<LByteBuffer> bytes = ReadWholeFile(path);
    if (bytes)
        SetRtf(std::string(bytes->begin(), bytes->end()));
    return bytes.has_value();
}

int LNativeEditView::LineCount() const
{
    // An empty last block is not a line: "a\nb" has two lines, "a\n" has one and an empty text has
    // none.
    return document()->blockCount() - document()->lastBlock().text().isEmpty();
}

int LNativeEditView::CharIndexOfLine(int line) const
{
    return line >= 0 && line < LineCount() ? document()->findBlockByNumber(line).position() : 0;
}

int LNativeEditView::LineFromCharIndex(int index) const
{
    return index >= 0 && index < Length() ? document()->findBlock(index).blockNumber() : 0;
}

int LNativeEditView::LineLengthAt(int index) const
{
    const QTextBlock line = document()->findBlock(index);
    // A block's length includes its line break, which the last block does not have in the text.
    // For "ab\nc", of length 4, the first line gives 3, and the second gives the smaller of 2 and
    // 4 - 3, which is 1.
    return line.isValid() ? std::min(line.length(), Length() - line.position()) : 0;
}

int LNativeEditView::WrappedLineCount() const
{
    int count = 0;
    for (int line = 0; line < LineCount(); ++line) {
        const QTextBlock block = document()->findBlockByNumber(line);
        document()->documentLayout()->blockBoundingRect(block); // which lays it out
        count += block.layout()->lineCount();
    }
    return count;
}

TextRange LNativeEditView::SelectionRange()
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return {*this, cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    // With the caret at 4 this is the one character at 3. At the start of the text it is the first
    // character, and in an empty text the length is 0.
    return {*this, std::max(cursor.position() - 1, 0), std::min(Length(), 1)};
}

void LNativeEditView::insertFromMimeData(const QMimeData* source)
{
    // Converting works on plain text, so an editor that converts loses the formatting of what is
    // pasted, even if it is a rich one.
    if (!m_flags.richText || ConvertsInput())
        Insert(source->text());
    else if (HasRoomFor(source->text()))
        QTextEdit::insertFromMimeData(source);
}

// Dropped files are the window's.
bool LNativeEditView::canInsertFromMimeData(const QMimeData* source) const
{
    return !source->hasUrls() && QTextEdit::canInsertFromMimeData(source);
}

void LNativeEditView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        const QString text = Converted(event->commitString());
        // Without room the commit becomes empty, but the event still goes to Qt, which needs it to
        // finish the composition.
        event->setCommitString(HasRoomFor(text) ? text : QString(), event->replacementStart(),
                               event->replacementLength());
    }
    QTextEdit::inputMethodEvent(event);
}

void LNativeEditView::keyPressEvent(QKeyEvent* event)
{
    const QString typed = TypedText(*event);
    if (isReadOnly() || typed.isEmpty())
        QTextEdit::keyPressEvent(event);
    else if (!m_flags.singleLine || (typed != u"\n" && typed != u"\t"))
        Insert(typed);
}

void LNativeEditView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    RaiseCommand(this, CommandKey::Focus);
}

void LNativeEditView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    if (EndsEditing(*event))
        RaiseCommand(this, CommandKey::EndEditing);
}

void LNativeEditView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    // A double click arrives as press, release, double click, release. The flag swallows that
    // second release, which would start the timer again.
    if (event->button() != Qt::LeftButton || std::exchange(m_doubleClicked, false))
        return;
    // The click is reported only after the double-click interval, since mouseDoubleClickEvent()
    // may still stop the timer.
    m_singleClick.start(QApplication::doubleClickInterval());
    if (m_flags.richText && m_flags.detectLinks && !textCursor().hasSelection())
        OpenLinkAt(event->pos());
}

void LNativeEditView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_singleClick.stop();
    m_doubleClicked = true;
    QTextEdit::mouseDoubleClickEvent(event);
    RaiseCommand(this, CommandKey::DoubleClick);
}

void LNativeEditView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!RaiseCommand(this, CommandKey::ContextMenu))
        QTextEdit::contextMenuEvent(event);
}

bool LNativeEditView::ConvertsInput() const
{
    // Has to name each flag that Converted() acts on; a flag left out would let rich pastes
    // through unconverted.
    return m_flags.upperCase || m_flags.lowerCase || m_flags.digitsOnly || m_flags.singleLine;
}

QString LNativeEditView::Converted(QString text) const
{
    if (m_flags.singleLine)
        text.replace(u'\n', u' ');
    // The first of these flags that is set wins, so upper case goes before lower case, and either
    // goes before digits only.
    if (m_flags.upperCase)
        return text.toUpper();
    if (m_flags.lowerCase)
        return text.toLower();
    if (m_flags.digitsOnly)
        text.removeIf([](QChar character) { return !character.isDigit(); });
    return text;
}

// Tells the window when there is not.
bool LNativeEditView::HasRoomFor(const QString& text)
{
    // The selection is about to be replaced, so its length is taken off. With a maximum of 10 and
    // 8 characters, one more fits, but the next would reach 10 and is refused. Text that does not
    // grow always passes.
    const qsizetype growth = text.size() - (textCursor().selectionEnd() - textCursor().selectionStart());
    if (growth <= 0 || std::cmp_less(Length() + growth, m_maximumLength))
        return true;
    RaiseCommand(this, CommandKey::TextLimit);
    return false;
}

void LNativeEditView::Insert(const QString& text)
{
    const QString converted = Converted(text);
    // Input that converts to nothing, such as a letter in a digits-only editor, leaves the
    // selection in place.
    if (converted.isEmpty() || !HasRoomFor(converted))
        return;
    insertPlainText(converted);
    ensureCursorVisible();
}

void LNativeEditView::OpenLinkAt(const QPoint& point) const
{
    const QTextCursor cursor = cursorForPosition(point);
    for (const QRegularExpressionMatch& link : FindLinks(cursor.block().text())) {
        // A click beside the text gives the nearest caret position, so the link's two outer edges
        // do not count as hits.
        if (cursor.positionInBlock() > link.capturedStart() && cursor.positionInBlock() < link.capturedEnd())
            OpenUrl(FromQt(link.captured()));
    }
}

void LNativeEditView::TextChanged()
{
    // A handler that sets the text while a change is being reported causes no second report. A
    // plain editor reports only while it has its window's focus, a rich one at any time.
    if (m_reportingChange || (window()->focusWidget() != this && !m_flags.richText))
        return;
    const QScopedValueRollback reporting(m_reportingChange, true);
    const int command = GetCommandSlot(this, CommandKey::Change);
    // Without a slot for changes the control's own id serves as the command.
    SendCommand(this, command != kNoCommand ? command : ControlIdOf(this));
}

} // namespace tolvane
