// The texts of tags, which are often not in the encoding that they claim.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

inline constexpr int kUtf8CodePage = 65001;

// Text that is not UTF-8 is most likely from an older Windows program, and is read as Windows-1252.
std::string TagTextToUtf8(std::string_view text);

// Falls back on TagTextToUtf8 when the code page is unknown or does not fit the text.
std::string CodePageToUtf8String(int codePage, std::string text);

} // namespace tolvane
