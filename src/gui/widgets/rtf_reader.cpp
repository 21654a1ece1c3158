/*
 * Parses Rich Text Format into a QTextDocument in one pass. Read() splits the input into braces,
 * escapes and plain characters; ReadEscape() turns an escape into a character or a control word,
 * and ApplyWord() passes the word to the handlers for the current destination. Formatting and
 * destination live on a stack of groups, so a closing brace brings back what applied before the
 * opening one. Fonts, colours and the fallback count are shared by all groups, and the tables must
 * be read before the text that uses them.
 */
#include "gui/widgets/rtf.h"

#include "base/text.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace tolvane {
namespace {

// Reading stops at this stack size, which 999 nested braces reach because the stack starts with
// one group; the text inserted so far stays.
constexpr size_t kDeepestGroup = 1000;

// Windows-1252 differs from Latin-1 only in these.
constexpr char16_t kAnsiFrom0x80[] = u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ";

constexpr std::pair<std::string_view, char16_t> kCharacterWords[] = {
    {"tab", u'\t'},   {"line", u'\u2028'}, {"emdash", u'—'},    {"endash", u'–'},    {"bullet", u'•'},
    {"lquote", u'‘'}, {"rquote", u'’'},    {"ldblquote", u'“'}, {"rdblquote", u'”'},
};

constexpr std::string_view kSkippedGroups[] = {"info", "pict", "stylesheet", "header", "footer", "object"};

QChar FromAnsi(uint8_t byte)
{
    // Byte 0x93 is entry 19, a left double quote; 0xE9 lies outside the table and is already the
    // right code point.
    return byte >= 0x80 && byte < 0xA0 ? kAnsiFrom0x80[byte - 0x80] : char16_t{byte};
}

class RtfReader {
public:
    RtfReader(std::string_view rtf, QTextDocument& document) : m_input(rtf), m_cursor(&document) {}

    void Read();

private:
    enum class Destination { Text, FontTable, ColorTable, Skipped };
    struct Group {
        Destination destination = Destination::Text;
        QTextCharFormat character;
        QTextBlockFormat paragraph;
        int fallbackLength = 1; // of the stand-in that follows a Unicode character
    };

    Group& Top() { return m_groups.back(); }
    std::string_view Take(size_t count);
    std::string_view TakeWhile(std::string_view characters);
    void ReadEscape();
    void ApplyWord(std::string_view word, std::optional<int> parameter);
    void ApplyTableWord(std::string_view word, int value);
    void ApplyCharacterWord(std::string_view word, int value);
    void ApplyParagraphWord(std::string_view word, int value);
    QBrush ColorAt(int index) const;
    void Put(QChar character);

    std::string_view m_input;
    QTextCursor m_cursor;
    // One group, for input outside any braces. Read() does not pop the last one, so Top() can rely
    // on there being one.
    std::vector<Group> m_groups{1};
    std::map<int, QString> m_fonts;
    int m_font = 0; // being defined
    std::vector<QColor> m_colors;
    QColor m_color; // being defined
    // Characters that Put() still has to drop after a Unicode character.
    int m_fallbackLeft = 0;
};

void RtfReader::Read()
{
    // Makes the whole import a single edit of the document.
    m_cursor.beginEditBlock();
    while (!m_input.empty() && m_groups.size() < kDeepestGroup) {
        const char next = Take(1)[0];
        // A new group starts as a copy of its parent and so inherits formatting and destination,
        // Skipped included. Bytes below a space, such as raw line ends, are not text and fall
        // through; the cast keeps bytes from 0x80 up from counting as negative.
        if (next == '{')
            m_groups.push_back(Top());
        else if (next == '}' && m_groups.size() > 1)
            m_groups.pop_back();
        else if (next == '\\' && !m_input.empty())
            ReadEscape();
        else if (static_cast<uint8_t>(next) >= ' ')
            Put(FromAnsi(next));
    }
    m_cursor.endEditBlock();
}

std::string_view RtfReader::Take(size_t count)
{
    // substr() stops at the end of the input, so fewer characters than asked for may come back.
    const std::string_view taken = m_input.substr(0, count);
    m_input.remove_prefix(taken.size());
    return taken;
}

std::string_view RtfReader::TakeWhile(std::string_view characters)
{
    // When every remaining character matches, the search gives npos and Take() returns the whole
    // rest.
    return Take(m_input.find_first_not_of(characters));
}

void RtfReader::ReadEscape()
{
    if (const std::string_view word = TakeWhile("abcdefghijklmnopqrstuvwxyz"); !word.empty()) {
        const std::string_view number = TakeWhile("-0123456789");
        // A single space after a control word belongs to the word; a second one is text. "\fs24
        // Hi" gives the word fs, the number 24 and leaves "Hi".
        Take(m_input.starts_with(' ') ? 1 : 0);
        return ApplyWord(word, number.empty() ? std::nullopt : std::optional(ParseInt(number)));
    }
    // Not out of range: Read() calls this with input left, and an empty word means that nothing
    // has been taken since.
    const char symbol = Take(1)[0];
    if (symbol == '\'')
        Put(FromAnsi(static_cast<uint8_t>(ParseHex(Take(2)))));
    else if (symbol == '*')
        Top().destination = Destination::Skipped;
    else if (symbol == '\n' || symbol == '\r')
        ApplyWord("par", {});
    else if (symbol == '~')
        Put(QChar::Nbsp);
    else if (symbol == '\\' || symbol == '{' || symbol == '}')
        Put(FromAnsi(symbol));
}

void RtfReader::ApplyWord(std::string_view word, std::optional<int> parameter)
{
    // A bare "\b" means on and "\b0" off, so a missing number counts as 1.
    const int value = parameter.value_or(1);
    // Once a group is skipped, no word in it can switch it back; only its closing brace ends that.
    if (Top().destination == Destination::Skipped || std::ranges::count(kSkippedGroups, word)) {
        Top().destination = Destination::Skipped;
    } else if (word == "fonttbl" || word == "colortbl") {
        Top().destination = word == "fonttbl" ? Destination::FontTable : Destination::ColorTable;
    } else if (word == "uc") {
        Top().fallbackLength = value;
    } else if (word == "u") {
        m_fallbackLeft = 0;
        Put(static_cast<char16_t>(value));
        m_fallbackLeft = Top().fallbackLength;
    } else if (Top().destination != Destination::Text) {
        ApplyTableWord(word, value);
    } else {
        // The two handlers have no word in common, so the order does not matter.
        ApplyCharacterWord(word, value);
        ApplyParagraphWord(word, value);
    }
}

void RtfReader::ApplyTableWord(std::string_view word, int value)
{
    // QColor takes components from 0 to 255 only; a font number is used unclamped.
    const int level = std::clamp(value, 0, 255);
    if (word == "f")
        m_font = value;
    else if (word == "red")
        m_color.setRed(level);
    else if (word == "green")
        m_color.setGreen(level);
    else if (word == "blue")
        m_color.setBlue(level);
}

void RtfReader::ApplyCharacterWord(std::string_view word, int value)
{
    // Refers to the group on top, so a change lasts until that group closes. "\fs24" gives 12
    // pixels, and a font number missing from the table leaves the family alone.
    QTextCharFormat& format = Top().character;
    if (word == "plain")
        format = {};
    else if (word == "b")
        format.setFontWeight(value ? QFont::Bold : QFont::Normal);
    else if (word == "i")
        format.setFontItalic(value);
    else if (word == "ul" || word == "ulnone")
        format.setFontUnderline(word == "ul" && value);
    else if (word == "strike")
        format.setFontStrikeOut(value);
    else if (word == "fs") // in half points
        format.setProperty(QTextFormat::FontPixelSize, std::clamp(value / 2, 1, 1000));
    else if (word == "f" && m_fonts.contains(value))
        format.setFontFamilies({m_fonts[value]});
    else if (word == "cf")
        format.setForeground(ColorAt(value));
    else if (word == "cb" || word == "highlight")
        format.setBackground(ColorAt(value));

    for (const auto& [name, character] : kCharacterWords) {
        if (word == name)
            Put(character);
    }
}

void RtfReader::ApplyParagraphWord(std::string_view word, int value)
{
    QTextBlockFormat& format = Top().paragraph;
    // The new block takes over the present format, so paragraph settings carry on until "\pard" or
    // the end of the group.
    if (word == "par")
        m_cursor.insertBlock(format, Top().character);
    else if (word == "pard")
        format = {};
    else if (word == "ql" || word == "qc" || word == "qr")
        format.setAlignment(word == "qc" ? Qt::AlignHCenter : word == "qr" ? Qt::AlignRight : Qt::AlignLeft);
    else if (word == "fi")
        format.setTextIndent(value / kTwipsPerPixel);
    else if (word == "sb")
        format.setTopMargin(value / kTwipsPerPixel);
    else if (word == "sa")
        format.setBottomMargin(value / kTwipsPerPixel);
    else
        return;
    // Also applies the format to the block the cursor is in: "\fi720" indents it by 36 pixels at
    // once. Closing the group does not undo that for this block.
    m_cursor.setBlockFormat(format);
}

// An entry without components stands for the default colour.
QBrush RtfReader::ColorAt(int index) const
{
    return index >= 0 && index < std::ssize(m_colors) && m_colors[index].isValid() ? QBrush(m_colors[index]) : QBrush();
}

void RtfReader::Put(QChar character)
{
    if (m_fallbackLeft > 0)
        --m_fallbackLeft;
    else if (Top().destination == Destination::Text)
        m_cursor.insertText(character, Top().character);
    else if (Top().destination == Destination::FontTable && character != u';')
        m_fonts[m_font] += character;
    else if (Top().destination == Destination::ColorTable && character == u';')
        m_colors.push_back(std::exchange(m_color, {}));
}

} // namespace

void ReadRtf(std::string_view rtf, QTextDocument& document)
{
    // The reader inserts at the start of the document, so the old text has to go first.
    document.clear();
    RtfReader(rtf, document).Read();
}

} // namespace tolvane
