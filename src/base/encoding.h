// Conversions between UTF-8 and the other encodings of text, and the escapes of URLs, markup and Base64.
#pragma once

#include "base/bytes.h"
#include "base/text.h"

#include <bit>

namespace tolvane {

// Takes the first character off the text. When the text does not begin with a valid one, it is left as it is.
std::optional<char32_t> TakeUtf8Character(std::string_view& text);
void AppendUtf8(std::string& text, char32_t character);

bool IsValidUtf8(std::string_view text);

// A byte that is not valid UTF-8 stands for its ISO 8859-1 character, so that old file names stay readable and
// distinct.
std::u32string Utf8ToUnicode(std::string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// These stop at a zero. What is not a character becomes U+FFFD.
std::string UnicodeToUtf8(std::u32string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
std::string Utf16ToUtf8(ByteSpan text, std::endian order);

std::string Latin1ToUtf8(std::string_view text);
std::string Windows1252ToUtf8(std::string_view text);
std::string Utf8ToLatin1(std::string_view text, char replacement = '?');

// The content of a text file: UTF-16 when a byte-order mark says so, else UTF-8. The mark is dropped.
std::string DecodeTextFile(ByteSpan bytes);

// Everything but letters, digits and "!-._~" becomes %XX.
std::string UrlEncode(std::string_view text);

// Also turns "+" into a blank. A character of an escape that is no hexadecimal digit counts as 0, a byte 0 is left out,
// and an escape that the end cuts short ends the text: "ab%4" is "ab".
std::string UrlDecode(std::string_view text);

// "name=value&name=value", encoded, in key order.
std::string BuildQueryString(const LStringMap& parameters);

// A pair whose name is empty is left out; of a name given twice, the last value counts.
LStringMap ParseQueryString(std::string_view query);

// For the text and the attribute values of HTML and XML.
std::string EscapeMarkup(std::string_view text);

// One line, padded with "=".
std::string Base64Encode(ByteSpan bytes);

// Empty for anything that is not Base64; white space is skipped.
std::optional<LByteBuffer> Base64Decode(std::string_view text);

} // namespace tolvane
