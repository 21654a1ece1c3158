/*
 * Turns a text document into one RTF string. WriteRtf walks the paragraphs once, writing each run
 * with the numbers of its font family and colours, and Intern hands those numbers out as new
 * entries turn up. The font and colour tables stand ahead of the body in the result, yet they can
 * only be written after the walk has filled both lists.
 */
#include "gui/widgets/rtf.h"

#include "base/format.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>

namespace tolvane {
namespace {

std::string Escaped(const QString& text)
{
    std::string escaped;
    for (const QChar character : text) {
        // A backslash or brace from the text would otherwise be read as RTF syntax.
        if (character == u'\\' || character == u'{' || character == u'}')
            escaped += {'\\', character.toLatin1()};
        else if (character == u'\t')
            escaped += "\\tab ";
        else if (character == QChar::LineSeparator)
            escaped += "\\line ";
        else if (character < u' ' || character > u'~')
            escaped += FormatString("\\u%d?", static_cast<int16_t>(character.unicode()));
        else
            escaped += character.toLatin1();
    }
    return escaped;
}

// The entry's position in the table, which it joins if it is new.
template <typename Entry>
qsizetype Intern(QList<Entry>& table, const Entry& entry)
{
    // The search is linear, and entries are never moved or removed, so a number that is already in
    // the body stays right.
    if (!table.contains(entry))
        table.append(entry);
    return table.indexOf(entry);
}

std::string ParagraphWords(const QTextBlockFormat& format)
{
    const Qt::Alignment alignment = format.alignment();
    // \pard resets the paragraph properties first, so nothing carries over from the paragraph
    // before.
    return FormatString("\\pard\\q%s\\fi%d\\sb%d\\sa%d",
                        alignment & Qt::AlignHCenter ? "c"
                        : alignment & Qt::AlignRight ? "r"
                                                     : "l",
                        qRound(format.textIndent() * kTwipsPerPixel), qRound(format.topMargin() * kTwipsPerPixel),
                        qRound(format.bottomMargin() * kTwipsPerPixel));
}

} // namespace

std::string WriteRtf(const QTextDocument& document)
{
    QList<QString> families;
    QList<QColor> colors;
    // Colour 0 is the default one.
    const auto numberOf = [&](const QBrush& brush) {
        // The list counts from 0 but its first colour is number 1, since 0 is taken.
        return brush.style() == Qt::NoBrush ? 0 : Intern(colors, brush.color()) + 1;
    };

    std::string body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        body += ParagraphWords(block.blockFormat());
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextCharFormat format = run.fragment().charFormat();
            // Whatever the run leaves unset comes from the document's default font.
            const QFont font = format.font().resolve(document.defaultFont());
            body += FormatString("{\\f%d\\fs%d\\b%d\\i%d\\ul%d\\strike%d\\cf%d\\highlight%d %s}",
                                 Intern(families, font.family()), 2 * QFontInfo(font).pixelSize(), font.bold(),
                                 font.italic(), font.underline(), font.strikeOut(), numberOf(format.foreground()),
                                 numberOf(format.background()), Escaped(run.fragment().text()));
        }
        // The last paragraph gets no \par, which would add an empty paragraph at the end.
        body += block.next().isValid() ? "\\par\n" : "";
    }

    std::string fontTable;
    for (qsizetype index = 0; index < families.size(); ++index)
        fontTable += FormatString("{\\f%d\\fnil %s;}", index, Escaped(families[index]));
    std::string colorTable;
    for (const QColor& color : colors)
        colorTable += FormatString("\\red%d\\green%d\\blue%d;", color.red(), color.green(), color.blue());
    // The lone semicolon after \colortbl is the empty entry 0, which shifts the listed colours to
    // 1 and up.
    return FormatString("{\\rtf1\\ansi{\\fonttbl%s}{\\colortbl;%s}\n%s}", fontTable, colorTable, body);
}

} // namespace tolvane
