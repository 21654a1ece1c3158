// The text editor for one line or many, plain or rich. TextRange changes the look of a rich text.
#pragma once

#include "gui/core/text_controls.h"
#include "gui/widgets/text_range.h"

#include <QTextEdit>
#include <QTimer>

namespace tolvane {

class LNativeEditView : public QTextEdit {
public:
    explicit LNativeEditView(const LEditFlags& flags);

    void SetText(QString text);
    void SetRtf(std::string_view rtf);
    std::string Rtf() const;
    // The user can make the text one character shorter than this, and can always shorten it.
    void SetMaximumLength(size_t length) { m_maximumLength = length; }
    void Select(int start, int length);
    void SetMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }

    // False, and the text stays, when the file cannot be read.
    bool LoadText(const std::string& path);
    bool LoadRtf(const std::string& path);

    // Lines end with their line break and count from 0; a final break starts no line. What is not there gives 0.
    int LineCount() const;
    int CharIndexOfLine(int line) const;
    int LineFromCharIndex(int index) const;
    int LineLengthAt(int index) const;
    int WrappedLineCount() const; // as they are shown

    // What a change of look applies to: the selection, or without one the character before the caret.
    TextRange SelectionRange();

protected:
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int Length() const { return document()->characterCount() - 1; }
    bool ConvertsInput() const;
    QString Converted(QString text) const;
    bool HasRoomFor(const QString& text);
    void Insert(const QString& text);
    void OpenLinkAt(const QPoint& point) const;
    void TextChanged();

    const LEditFlags m_flags;
    size_t m_maximumLength;
    QTimer m_singleClick; // runs until it is certain that no second click follows
    bool m_doubleClicked = false;
    bool m_reportingChange = false;
};

} // namespace tolvane
