// Text in UTF-8: case, trimming, splitting, cutting to size and numbers. Nothing here depends on the locale.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

using LStringList = std::vector<std::string>;
using LStringMap = std::map<std::string, std::string, std::less<>>;

// The limit of captions and other short texts. Paths have none.
constexpr size_t kShortTextBytes = 259;

// These know the ASCII letters only.
std::string StrToLower(std::string_view text);
std::string StrToUpper(std::string_view text);
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Without the blanks and control characters at either end.
std::string_view Trim(std::string_view text);

// Empty pieces are kept; an empty text has no pieces.
std::vector<std::string_view> Split(std::string_view text, char separator);

// Lines end with LF, CR or CR LF.
std::vector<std::string_view> SplitLines(std::string_view text);

std::string Join(std::span<const std::string> pieces, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// What follows the first `pattern`; empty when there is none.
std::string_view SkipPast(std::string_view text, std::string_view pattern);

// "*" stands for any run of bytes and "?" for one; case is ignored.
bool MatchesWildcard(std::string_view text, std::string_view pattern);

size_t Utf8Length(std::string_view text);

// The number of bytes that the first characters take.
size_t Utf8PrefixBytes(std::string_view text, size_t characters);

// At most `maxBytes`, cut between characters.
std::string_view CutUtf8(std::string_view text, size_t maxBytes = kShortTextBytes);

// Fits the text into that many characters by putting "..." in place of its middle.
std::string ShortenWithEllipsis(std::string_view text, size_t maxCharacters);

// "&Save && Close" gives "Save & Close".
std::string CopyWithoutMnemonics(std::string_view caption);

// Also drops the shortcut that follows a tab.
std::string GetMenuTextWithoutAccelerator(std::string_view caption);

// For a terminal: control characters, tabs included, C1 controls, the controls of text direction and bytes that are no
// UTF-8 become escapes such as \x1b and \u202e, so that a file name cannot move the cursor, change colours, ring the
// bell or make itself read backwards. Text that has been escaped stays as it is.
std::string EscapeControlCharacters(std::string_view text);

// Names longer than this lose their middle in a message.
constexpr size_t kMostNameBytes = 4096;

// The same, and a backslash becomes \x5c: a name that holds "\x1b" as text then reads apart from one that holds the
// character. For a path, a drive's name, a label or a tag within a message, which is escaped again as a whole. A name
// of more than kMostNameBytes keeps its start and its end, the file's own name, around "[... N bytes left out ...]",
// so that one name cannot make a message of megabytes.
std::string EscapeName(std::string_view text);

// The decimal number at the start, after blanks and a sign: 0 when there is none, saturated when it is too large.
int64_t ParseNumber(std::string_view text);

// The same, saturated to the range of int.
int ParseInt(std::string_view text);

// The hexadecimal digits at the start; 0 when there are none.
uint64_t ParseHex(std::string_view text);

// The number at the start, after blanks.
std::optional<double> StringToDouble(std::string_view text);

std::string IntToString(int64_t value, int radix = 10);

// `conversion` is printf's 'e', 'f' or 'g'. Trimming drops the zeros that end a fraction.
std::string FormatDouble(double value, int precision, char conversion = 'f', bool trim = false);

// A limit as people say it: "4 GiB", "64 MiB", or "1000 bytes" when it is no whole number of either.
std::string DescribeByteCount(uint64_t bytes);

} // namespace tolvane
