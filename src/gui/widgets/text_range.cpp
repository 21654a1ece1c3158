/*
 * Reads and changes the formats of a range through a text cursor, which is set up once in the
 * constructor and stays null for a range outside the text. The other methods rely on that: a null
 * cursor makes changes do nothing and reads return an empty format.
 */
#include "gui/widgets/text_range.h"

#include <QTextBlock>
#include <QTextEdit>

namespace tolvane {

TextRange::TextRange(QTextEdit& view, int start, int length) : m_view(view)
{
    // characterCount includes the final paragraph mark, so "abc" counts 4: from 1, a length of 2
    // fits and 3 does not. Subtracting avoids an overflow of start + length.
    if (start < 0 || length < 0 || length >= view.document()->characterCount() - start)
        return;
    m_cursor = QTextCursor(view.document());
    m_cursor.setPosition(start);
    m_cursor.setPosition(start + length, QTextCursor::KeepAnchor);
}

void TextRange::Merge(const QTextCharFormat& change)
{
    if (m_cursor.hasSelection())
        m_cursor.mergeCharFormat(change);
    else if (!m_cursor.isNull())
        m_view.mergeCurrentCharFormat(change);
}

void TextRange::Merge(const QTextBlockFormat& change)
{
    m_cursor.mergeBlockFormat(change);
}

QTextCharFormat TextRange::CommonFormat() const
{
    if (!m_cursor.hasSelection())
        return m_cursor.isNull() ? QTextCharFormat() : m_view.currentCharFormat();

    // A cursor has the format of the character before it.
    QTextCursor behind = m_cursor;
    // The cursor stands at the end of the range, so this is the last character's format. For the
    // range 2 to 5 it is character 4, and the loop adds 2 and 3.
    QTextCharFormat common = behind.charFormat();
    for (int position = m_cursor.selectionStart() + 1; position < m_cursor.selectionEnd(); ++position) {
        behind.setPosition(position);
        // The list of keys is a copy, so properties can be cleared during the walk.
        for (const int property : common.properties().keys()) {
            if (behind.charFormat().property(property) != common.property(property))
                common.clearProperty(property);
        }
    }
    return common;
}

QTextBlockFormat TextRange::FirstParagraphFormat() const
{
    return m_cursor.isNull() ? QTextBlockFormat()
                             : m_view.document()->findBlock(m_cursor.selectionStart()).blockFormat();
}

} // namespace tolvane
