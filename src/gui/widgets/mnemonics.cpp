/*
 * Gives buttons their Alt+letters in two passes over the window: the first collects the letters
 * that captions already name, the second finds a free one for each button without. Letters are
 * compared in lower case, in one set for all buttons.
 */
#include "gui/widgets/mnemonics.h"

#include "gui/widgets/qt_conversions.h"

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>
#include <set>

namespace tolvane {
namespace {

// The character after a single '&' ("&&" is the character itself), or nothing.
QChar FindMnemonic(const QString& text)
{
    // Stops short of the last character, so a lone '&' at the end names nothing. "R&&D &Lab"
    // yields 'l', as the doubled '&' is skipped as a pair.
    for (qsizetype index = 0; index + 1 < text.size(); ++index) {
        if (text[index] != u'&')
            continue;
        if (text[index + 1] != u'&')
            return text[index + 1].toLower();
        ++index;
    }
    return {};
}

// Gives the caption as it is shown, so "R&&D" becomes "R&D" and an index into it counts visible
// characters.
QString WithoutMnemonic(const QString& text)
{
    QString plain;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == u'&' && index + 1 < text.size())
            ++index;
        plain += text[index];
    }
    return plain;
}

// Words first: "Abort Anyway" is Alt+A before Alt+B.
qsizetype ChooseLetter(const QString& caption, const std::set<QChar>& taken)
{
    // With S and A taken, "Save As" finds no free word start, and the second round settles on the
    // 'v'.
    for (const bool wordStartsOnly : {true, false}) {
        for (qsizetype index = 0; index < caption.size(); ++index) {
            const QChar character = caption[index];
            const bool startsWord = index == 0 || !caption[index - 1].isLetterOrNumber();
            if (character.isLetterOrNumber() && character.unicode() < 0x80 && (startsWord || !wordStartsOnly) &&
                !taken.contains(character.toLower()))
                return index;
        }
    }
    return -1;
}

} // namespace

void AssignMnemonics(QWidget& window)
{
    // Buttons that act come before the choices: Cancel is Alt+C, whatever the choices above it are called.
    QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
    // Stable, so that within each group the buttons choose in the order in which the window lists
    // them.
    std::stable_partition(buttons.begin(), buttons.end(),
                          [](const QAbstractButton* button) { return !button->isCheckable(); });
    std::set<QChar> taken;
    for (const QAbstractButton* button : buttons) {
        if (const QChar letter = FindMnemonic(button->text()); !letter.isNull())
            taken.insert(letter);
    }
    for (QAbstractButton* button : buttons) {
        // A letter given by an earlier call is found here as well, so calling again leaves it
        // alone.
        if (button->text().isEmpty() || !FindMnemonic(button->text()).isNull())
            continue;
        const QString caption = WithoutMnemonic(button->text());
        const qsizetype index = ChooseLetter(caption, taken);
        if (index < 0)
            continue;
        taken.insert(caption[index].toLower());
        // Each half is escaped by itself, so that the '&' between them is the only single one.
        // With R taken, "R&D" becomes "R&&&D", shown with the D underlined.
        button->setText(EscapeMnemonics(caption.left(index)) + u'&' + EscapeMnemonics(caption.mid(index)));
    }
}

} // namespace tolvane
