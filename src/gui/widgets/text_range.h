// The look of a stretch of an edit view's text. Every change can be undone in the view.
#pragma once

#include <QTextCursor>
#include <QTextFormat>

class QTextEdit;

namespace tolvane {

// An empty range stands for what will be typed next. One that reaches past the text changes nothing and has no look.
class TextRange {
public:
    TextRange(QTextEdit& view, int start, int length);

    // Only the properties that are set in `change` are changed: weight, size, family, colours and so on.
    void Merge(const QTextCharFormat& change);
    // Of the paragraphs that the range touches: indent, spacing and alignment.
    void Merge(const QTextBlockFormat& change);

    // The properties that all its characters have in common.
    QTextCharFormat CommonFormat() const;
    QTextBlockFormat FirstParagraphFormat() const;

private:
    QTextEdit& m_view;
    QTextCursor m_cursor; // null for a range outside the text
};

} // namespace tolvane
