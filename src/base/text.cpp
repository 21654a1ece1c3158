/*
 * Helpers for UTF-8 text held as plain bytes: comparing, splitting, matching, escaping, shortening
 * and converting numbers. Case and blanks are judged byte by byte and for ASCII alone, so longer
 * characters pass through whole and the locale plays no part. Functions that return views point
 * into the caller's text, which must outlive them. The length and cutting functions rely on
 * ContinuesCharacter() to find where characters begin. The number parsers read a number at the
 * start and ignore what follows it.
 */
#include "base/text.h"

#include "base/encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace tolvane {
namespace {

char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char ToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Control characters count as blanks too. Without the cast, bytes from 0x80 up would be negative
// where char is signed, and Trim() would eat the ends of non-ASCII words.
bool IsBlank(char c)
{
    return uint8_t(c) <= ' ';
}

// Bytes after the first of a UTF-8 character have the form 10xxxxxx. In C3 A9, one character, only
// A9 continues.
bool ContinuesCharacter(char c)
{
    return (uint8_t(c) & 0xC0) == 0x80;
}

// std::from_chars takes a minus sign, but neither blanks nor a plus sign.
std::string_view StartOfNumber(std::string_view text)
{
    text = Trim(text);
    // "+-5" keeps its plus sign, so that it is refused and not read as -5.
    return text.starts_with('+') && !text.starts_with("+-") ? text.substr(1) : text;
}

} // namespace

std::string StrToLower(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), ToLower);
    return lower;
}

std::string StrToUpper(std::string_view text)
{
    std::string upper(text);
    std::ranges::transform(upper, upper.begin(), ToUpper);
    return upper;
}

// Bytes compare as unsigned, so non-ASCII text sorts after ASCII. When one text begins the other,
// the shorter comes first: "ab" against "ABC" gives -1.
int CompareNoCase(std::string_view a, std::string_view b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (const int difference = uint8_t(ToLower(a[i])) - uint8_t(ToLower(b[i])))
            return difference;
    }
    return int(a.size() > b.size()) - int(a.size() < b.size());
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // substr() stops at the end of a shorter text, which then fails on its length.
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    // The size is checked first because the subtraction would wrap around for a suffix longer than
    // the text.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Empty pieces are kept: "a,,b" gives three pieces and "a," gives "a" and "". An empty text gives
// none.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (size_t start = 0; !text.empty() && start <= text.size();) {
        const size_t end = std::min(text.find(separator, start), text.size());
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// "\r\n", "\r" and "\n" each end a line. Unlike in Split(), a break at the very end adds no empty
// line: "a\n" gives only "a", while "a\n\nb" gives three lines.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        lines.push_back(text.substr(0, text.find_first_of("\r\n")));
        text.remove_prefix(lines.back().size());
        text.remove_prefix(std::min<size_t>(text.starts_with("\r\n") ? 2 : 1, text.size()));
    }
    return lines;
}

std::string Join(std::span<const std::string> pieces, std::string_view separator)
{
    return fmt::format("{}", fmt::join(pieces, separator));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    // The search goes on behind each match and never looks into what was inserted, so replacing
    // "a" by "aa" ends. An empty `from` would match at 0 for ever, hence the check.
    for (size_t at = text.find(from); at != std::string_view::npos && !from.empty(); at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

// Empty both when the pattern is missing and when nothing follows it.
std::string_view SkipPast(std::string_view text, std::string_view pattern)
{
    const size_t at = text.find(pattern);
    return at == std::string_view::npos ? std::string_view() : text.substr(at + pattern.size());
}

// A star stands for any run of bytes, even none, and a question mark for exactly one byte, so a
// two-byte character needs two of them. The whole text must match.
bool MatchesWildcard(std::string_view text, std::string_view pattern)
{
    // On a mismatch it is enough to let the latest star take one more byte.
    size_t inText = 0;
    size_t inPattern = 0;
    std::optional<size_t> afterStar;
    size_t starEnd = 0;
    while (inText < text.size()) {
        const char wanted = inPattern < pattern.size() ? pattern[inPattern] : '\0';
        if (wanted == '*') {
            afterStar = ++inPattern;
            starEnd = inText;
        } else if (wanted == '?' || (wanted != '\0' && ToLower(wanted) == ToLower(text[inText]))) {
            ++inPattern;
            ++inText;
        } else if (afterStar) {
            // For "aab" and "*ab", the star first takes nothing and "b" fails against the second
            // "a". The star then takes one byte, and "ab" matches the rest.
            inPattern = *afterStar;
            inText = ++starEnd;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars may remain: "ab" matches "ab**" but not "ab?".
    return pattern.find_first_not_of('*', inPattern) == std::string_view::npos;
}

namespace {

// The controls that change the direction of the text that follows: they can make a name read as another one.
bool IsBidirectionalControl(char32_t character)
{
    return (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069) ||
           character == 0x200E || character == 0x200F || character == 0x061C;
}

// With `backslash`, a backslash becomes \x5c, so that a name that really contains the four
// characters \x0a cannot be taken for an escaped line feed.
std::string Escape(std::string_view text, bool backslash)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (std::string_view rest = text; !rest.empty();) {
        const std::string_view before = rest;
        const std::optional<char32_t> character = TakeUtf8Character(rest);
        if (!character) {
            // A byte that starts no valid character is escaped alone, and decoding resumes at the
            // next one.
            escaped += fmt::format("\\x{:02x}", static_cast<unsigned char>(rest.front()));
            rest.remove_prefix(1);
        } else if (*character < 0x20 || *character == 0x7F || (backslash && *character == '\\')) {
            escaped += fmt::format("\\x{:02x}", uint32_t(*character));
        } else if ((*character >= 0x80 && *character < 0xA0) || IsBidirectionalControl(*character)) {
            escaped += fmt::format("\\u{:04x}", uint32_t(*character));
        } else {
            escaped += before.substr(0, before.size() - rest.size());
        }
    }
    return escaped;
}

} // namespace

std::string EscapeControlCharacters(std::string_view text)
{
    return Escape(text, false);
}

std::string EscapeName(std::string_view text)
{
    if (text.size() <= kMostNameBytes)
        return Escape(text, true);
    // Both halves are cut where a character begins; otherwise its torn bytes would show up as
    // escapes. The limit and the number of bytes left out refer to the text before escaping, so
    // the result can be longer than the limit.
    const std::string_view start = CutUtf8(text, kMostNameBytes / 2);
    std::string_view end = text.substr(text.size() - kMostNameBytes / 2);
    while (!end.empty() && ContinuesCharacter(end.front()))
        end.remove_prefix(1);
    return Escape(start, true) + fmt::format("[... {} bytes left out ...]", text.size() - start.size() - end.size()) +
           Escape(end, true);
}

size_t Utf8Length(std::string_view text)
{
    return text.size() - size_t(std::ranges::count_if(text, ContinuesCharacter));
}

size_t Utf8PrefixBytes(std::string_view text, size_t characters)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // Only bytes that begin a character count down. For "a", a two-byte character and "b",
        // asking for 2 characters stops at "b" and returns 3. A text with fewer characters is
        // returned at its full size.
        if (!ContinuesCharacter(text[i]) && characters-- == 0)
            return i;
    }
    return text.size();
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes)
{
    size_t end = std::min(maxBytes, text.size());
    // Steps back while the cut would fall inside a character: 61 C3 A9 cut at 2 bytes leaves only
    // 61.
    while (end > 0 && end < text.size() && ContinuesCharacter(text[end]))
        --end;
    return text.substr(0, end);
}

std::string ShortenWithEllipsis(std::string_view text, size_t maxCharacters)
{
    constexpr std::string_view kEllipsis = "...";
    const size_t length = Utf8Length(text);
    if (length <= maxCharacters)
        return std::string(text);
    if (maxCharacters <= kEllipsis.size())
        return std::string(kEllipsis.substr(0, maxCharacters));

    // Of an odd number, the start gets one more: ten letters "abcdefghij" shortened to 8 keep 5
    // and become "abc...ij".
    const size_t kept = maxCharacters - kEllipsis.size();
    return std::string(text.substr(0, Utf8PrefixBytes(text, kept - kept / 2)))
        .append(kEllipsis)
        .append(text.substr(Utf8PrefixBytes(text, length - kept / 2)));
}

std::string CopyWithoutMnemonics(std::string_view caption)
{
    std::string plain;
    for (size_t i = 0; i < caption.size(); ++i) {
        // Drops an ampersand and takes the character after it as it is: "&File" gives "File" and
        // "A && B" gives "A & B". A single one at the end disappears.
        if (caption[i] != '&' || ++i < caption.size())
            plain += caption[i];
    }
    return std::string(CutUtf8(plain));
}

std::string GetMenuTextWithoutAccelerator(std::string_view caption)
{
    return CopyWithoutMnemonics(caption.substr(0, caption.find('\t')));
}

// "12 kB" gives 12 and text without a number gives 0. A number out of range gives the nearest end
// of the range, by its sign.
int64_t ParseNumber(std::string_view text)
{
    using Limits = std::numeric_limits<int64_t>;
    text = StartOfNumber(text);
    int64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range)
        return text.starts_with('-') ? Limits::min() : Limits::max();
    return value;
}

int ParseInt(std::string_view text)
{
    using Limits = std::numeric_limits<int>;
    // Clamped while still 64 bits wide: 3000000000 gives 2147483647 and does not wrap.
    return int(std::clamp<int64_t>(ParseNumber(text), Limits::min(), Limits::max()));
}

// Takes neither blanks nor a prefix: "0x1F" stops after the first 0. A value beyond 64 bits gives
// 0.
uint64_t ParseHex(std::string_view text)
{
    uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

std::optional<double> StringToDouble(std::string_view text)
{
    text = StartOfNumber(text);
    double value = 0;
    // from_chars also accepts "inf" and "nan", which are refused here.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string IntToString(int64_t value, int radix)
{
    // Room for a sign and the 64 binary digits of the lowest value, the longest case.
    std::array<char, 1 + 64> digits{};
    return {digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value, radix).ptr};
}

std::string FormatDouble(double value, int precision, char conversion, bool trim)
{
    precision = std::max(precision, 0);
    if (conversion == 'e')
        return fmt::format("{:.{}e}", value, precision);
    if (conversion == 'g')
        return fmt::format("{:.{}g}", value, precision);

    std::string text = fmt::format("{:.{}f}", value, precision);
    // Without a point the zeros belong to the number: "100" must not become "1". "2.500" becomes
    // "2.5", and "3.00" first "3." and then "3".
    if (trim && text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.ends_with('.'))
            text.pop_back();
    }
    return text;
}

// A larger unit is used only when it divides the count exactly, so nothing is rounded: 3145728
// gives "3 MiB", 1.5 GiB gives "1536 MiB" and 1500000 stays "1500000 bytes".
std::string DescribeByteCount(uint64_t bytes)
{
    constexpr uint64_t kMebibyte = uint64_t{1} << 20;
    constexpr uint64_t kGibibyte = uint64_t{1} << 30;
    if (bytes >= kGibibyte && bytes % kGibibyte == 0)
        return fmt::format("{} GiB", bytes / kGibibyte);
    if (bytes >= kMebibyte && bytes % kMebibyte == 0)
        return fmt::format("{} MiB", bytes / kMebibyte);
    return fmt::format("{} bytes", bytes);
}

} // namespace tolvane
