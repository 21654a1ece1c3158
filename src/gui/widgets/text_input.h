// The one-line text input, and what decides which edits it takes.
#pragma once

#include "gui/core/text_controls.h"

#include <QLineEdit>
#include <QValidator>

#include <functional>

namespace tolvane {

// Asks a rule about each edit that the user makes. Texts that the program sets are never questioned.
class EditValidator : public QValidator {
public:
    using Rule = std::function<bool(const QString& proposed, const QString& current)>;

    EditValidator(QObject* parent, Rule rule) : QValidator(parent), m_rule(std::move(rule)) {}

    void Trust(const QString& text) { m_current = text; }
    State validate(QString& text, int& position) const override;

private:
    Rule m_rule;
    mutable QString m_current;
};

// Says so in a bubble tip, once the edit has been refused. Always false.
bool RefuseAsNotANumber(QWidget* control);

// Whether the focus has really moved on, and not just gone to a menu or another window for a while.
bool EndsEditing(const QFocusEvent& focusOut);

bool IsReturnKey(const QKeyEvent& event);

class LNativeTextInput : public QLineEdit {
public:
    explicit LNativeTextInput(const LEditFlags& flags);

    void SetText(const QString& text); // and reports the change
    void SetTextQuietly(const QString& text);
    void SetMaximumLength(size_t length) { m_maximumLength = length; }
    void SetFilter(LInputFilter filter) { m_filter = std::move(filter); }
    void SetIntegersOnly(bool only) { m_integersOnly = only; }

protected:
    virtual void EditingEnded();

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool IsPassword() const { return echoMode() == Password; }
    bool Accepts(const QString& proposed, const QString& current);
    bool PasteIsCommand() const;
    void TextChanged();
    void EndEditing();
    void Report(CommandKey key);

    EditValidator* const m_validator;
    LInputFilter m_filter;
    size_t m_maximumLength = 0;
    bool m_integersOnly = false;
    bool m_editing = false;
};

} // namespace tolvane
