/*
 * Converts text between UTF-8 and other encodings, and writes and reads the escapes of URLs,
 * markup and Base64. TakeUtf8Character and AppendUtf8 are the core: the Unicode conversions go
 * through them one character at a time, with std::u32string as the step between where a whole text
 * is decoded. Invalid input is handled at these two points, by falling back to single bytes when
 * reading and to U+FFFD when writing. The functions keep no state between calls.
 */
#include "base/encoding.h"

#include <array>

namespace tolvane {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
// The first code after the surrogates, which UTF-16 uses in pairs and which are not characters
// themselves.
constexpr char32_t kSurrogatesEnd = 0xE000;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCharacter = 0x10FFFF;

constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The bytes 0x80 to 0x9F, where Windows-1252 differs from ISO 8859-1.
constexpr std::u16string_view kWindows1252Extras = u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ";
// One entry for each byte from 0x80 to 0x9F, so that Windows1252ToUtf8 can index with the byte
// less 0x80.
static_assert(kWindows1252Extras.size() == 32);

bool IsCharacter(char32_t code)
{
    return code < kHighSurrogates || (code >= kSurrogatesEnd && code <= kLastCharacter);
}

bool IsUnreservedInUrl(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_' ||
           c == '~' || c == '!';
}

// What a character of an escape adds: anything but a hexadecimal digit counts as 0.
int EscapeDigitValue(char c)
{
    const size_t digit = kHexDigits.find(c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c);
    return digit == std::string_view::npos ? 0 : int(digit);
}

} // namespace

// RFC 3629, which allows only the shortest form of each character.
std::optional<char32_t> TakeUtf8Character(std::string_view& text)
{
    constexpr std::array<char32_t, 5> kSmallestOfLength = {0, 0, 0x80, 0x800, kFirstSupplementary};
    if (text.empty())
        return std::nullopt;

    const auto lead = uint8_t(text[0]);
    // The leading one bits give the length: none for ASCII, 2 to 4 for longer characters. Exactly
    // one marks a following byte, which cannot begin a character.
    const auto ones = size_t(std::countl_one(lead));
    const size_t length = std::max<size_t>(ones, 1);
    if (ones == 1 || ones > 4 || length > text.size())
        return std::nullopt;

    // The mask drops the length bits. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is U+00E9.
    char32_t code = lead & (0x7FU >> ones);
    for (const char c : text.substr(1, length - 1)) {
        if ((uint8_t(c) & 0xC0) != 0x80)
            return std::nullopt;
        code = code << 6 | (uint8_t(c) & 0x3FU);
    }
    // Refuses longer forms than needed, such as C0 80 for 0, as well as surrogates. The text is
    // shortened only after this check, so a failure leaves it whole.
    if (code < kSmallestOfLength[length] || !IsCharacter(code))
        return std::nullopt;
    text.remove_prefix(length);
    return code;
}

void AppendUtf8(std::string& text, char32_t character)
{
    const char32_t code = IsCharacter(character) ? character : kReplacementCharacter;
    if (code < 0x80) {
        text += char(code);
        return;
    }
    const int following = code < 0x800 ? 1 : code < kFirstSupplementary ? 2 : 3;
    // Shifting 0xFF80 leaves the length mark in the low byte: 0xC0, 0xE0 or 0xF0 for 1, 2 or 3
    // following bytes. U+20AC becomes E2 82 AC.
    text += char(0xFF80U >> following | code >> 6 * following);
    for (int i = following - 1; i >= 0; --i)
        text += char(0x80 | (code >> 6 * i & 0x3F));
}

bool IsValidUtf8(std::string_view text)
{
    // The loop stops at the end or at the first invalid byte, and only the latter leaves something
    // over. A zero character does not stop it, since the optional still holds a value.
    while (TakeUtf8Character(text)) {
    }
    return text.empty();
}

std::u32string Utf8ToUnicode(std::string_view text)
{
    std::u32string characters;
    characters.reserve(text.size());
    while (!text.empty()) {
        if (const auto character = TakeUtf8Character(text)) {
            characters += *character;
        } else {
            // Only one byte is given up, so decoding starts afresh at the next: E9 74 gives U+00E9
            // and "t".
            characters += uint8_t(text.front());
            text.remove_prefix(1);
        }
    }
    return characters;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string units;
    units.reserve(text.size());
    for (const char32_t character : Utf8ToUnicode(text)) {
        if (character < kFirstSupplementary) {
            units += char16_t(character);
        } else {
            // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00. The low half needs
            // no subtraction, because the lowest ten bits of 0x10000 are 0.
            units += char16_t(kHighSurrogates + ((character - kFirstSupplementary) >> 10));
            units += char16_t(kLowSurrogates + (character & 0x3FF));
        }
    }
    return units;
}

std::string UnicodeToUtf8(std::u32string_view text)
{
    std::string result;
    for (const char32_t character : text.substr(0, text.find(U'\0')))
        AppendUtf8(result, character);
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        // The subtractions are unsigned, so a unit below the range wraps to a huge number and one
        // comparison checks both ends. At the end of the text a 0 stands in for the missing unit
        // and makes no pair. A lone surrogate goes on to AppendUtf8, which writes U+FFFD.
        const char32_t high = text[i] - kHighSurrogates;
        const char32_t low = (i + 1 < text.size() ? text[i + 1] : 0) - kLowSurrogates;
        const bool isPair = high <= 0x3FF && low <= 0x3FF;
        AppendUtf8(result, isPair ? kFirstSupplementary + (high << 10 | low) : text[i]);
        i += isPair ? 1 : 0;
    }
    return result;
}

std::string Utf16ToUtf8(ByteSpan text, std::endian order)
{
    std::u16string units;
    // An odd byte at the end is dropped.
    for (ByteReader in(text); in.Remaining() >= 2;)
        units += char16_t(order == std::endian::big ? in.U16Be() : in.U16Le());
    return Utf16ToUtf8(units);
}

std::string Latin1ToUtf8(std::string_view text)
{
    std::string result;
    for (const uint8_t byte : AsBytes(text))
        AppendUtf8(result, byte);
    return result;
}

std::string Windows1252ToUtf8(std::string_view text)
{
    std::string result;
    for (const uint8_t byte : AsBytes(text))
        AppendUtf8(result, byte >= 0x80 && byte < 0xA0 ? kWindows1252Extras[byte - 0x80U] : byte);
    return result;
}

std::string Utf8ToLatin1(std::string_view text, char replacement)
{
    std::string result;
    // Bytes that are not valid UTF-8 come back from Utf8ToUnicode with their own value, so they
    // pass through unchanged instead of being replaced.
    for (const char32_t character : Utf8ToUnicode(text))
        result += character <= 0xFF ? char(character) : replacement;
    return result;
}

std::string DecodeTextFile(ByteSpan bytes)
{
    const std::string_view text = AsText(bytes);
    if (text.starts_with("\xFF\xFE"))
        return Utf16ToUtf8(bytes.subspan(2), std::endian::little);
    if (text.starts_with("\xFE\xFF"))
        return Utf16ToUtf8(bytes.subspan(2), std::endian::big);
    // UTF-8 is copied as it is, without a check that it is valid.
    return std::string(text.substr(text.starts_with("\xEF\xBB\xBF") ? 3 : 0));
}

std::string UrlEncode(std::string_view text)
{
    std::string result;
    for (const char c : text) {
        if (IsUnreservedInUrl(c))
            result += c;
        else
            result += {'%', kHexDigits[uint8_t(c) >> 4], kHexDigits[uint8_t(c) & 0xF]};
    }
    return result;
}

std::string UrlDecode(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i] == '+' ? ' ' : text[i];
            continue;
        }
        if (i + 2 >= text.size())
            break;
        // "%4G" gives 0x40, an "@", since the G counts as 0.
        if (const int byte = EscapeDigitValue(text[i + 1]) * 16 + EscapeDigitValue(text[i + 2]); byte != 0)
            result += char(byte);
        i += 2;
    }
    return result;
}

std::string BuildQueryString(const LStringMap& parameters)
{
    LStringList pairs;
    for (const auto& [name, value] : parameters)
        pairs.push_back(UrlEncode(name) + '=' + UrlEncode(value));
    return Join(pairs, "&");
}

LStringMap ParseQueryString(std::string_view query)
{
    LStringMap parameters;
    // Split before decoding, so that an escaped "&" in a value does not end the pair. Without a
    // "=" the whole pair is the name.
    for (const std::string_view pair : Split(query, '&')) {
        if (std::string name = UrlDecode(pair.substr(0, pair.find('='))); !name.empty())
            parameters[std::move(name)] = UrlDecode(SkipPast(pair, "="));
    }
    return parameters;
}

std::string EscapeMarkup(std::string_view text)
{
    constexpr std::string_view kSpecial = "&<>\"'";
    // In the order of kSpecial, whose positions serve as indexes here.
    constexpr std::array<std::string_view, 5> kEscapes = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};

    std::string result;
    for (const char c : text) {
        if (const size_t special = kSpecial.find(c); special != std::string_view::npos)
            result += kEscapes[special];
        else
            result += c;
    }
    return result;
}

std::string Base64Encode(ByteSpan bytes)
{
    std::string text;
    text.reserve(bytes.size() / 3 * 4 + 4);
    for (ByteReader in(bytes); !in.AtEnd();) {
        const size_t count = std::min<size_t>(in.Remaining(), 3);
        // A short last group is moved up to the full 24 bits. One byte 0x41 becomes 0x410000,
        // whose first two digits are 16 and 16, so the text is "QQ==".
        const uint64_t group = in.BigEndian(count) << 8 * (3 - count);
        for (size_t i = 0; i < 4; ++i)
            text += i <= count ? kBase64Digits[group >> (18 - 6 * i) & 0x3F] : '=';
    }
    return text;
}

std::optional<LByteBuffer> Base64Decode(std::string_view text)
{
    LByteBuffer bytes;
    uint32_t pending = 0;
    int pendingBits = 0;
    for (const char c : text) {
        // The cast keeps bytes above 0x7F from counting as negative, and so as white space, where
        // char is signed. Since "=" is skipped too, padding may be absent.
        if (uint8_t(c) <= ' ' || c == '=')
            continue;
        const size_t digit = kBase64Digits.find(c);
        if (digit == std::string_view::npos)
            return std::nullopt;
        pending = pending << 6 | uint32_t(digit);
        pendingBits += 6;
        if (pendingBits >= 8) {
            pendingBits -= 8;
            // At most 6 bits wait between digits; older ones above them are cut off by the cast.
            // For "QQ==" 12 bits arrive, 0x410 >> 4 gives 0x41, and the 4 left over are dropped.
            bytes.push_back(uint8_t(pending >> pendingBits));
        }
    }
    return bytes;
}

} // namespace tolvane
