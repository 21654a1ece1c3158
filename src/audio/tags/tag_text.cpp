/*
 * Brings tag texts of a stated or doubtful encoding to UTF-8, through iconv where a code page is
 * named, and by a guess from the bytes where that fails.
 */
#include "audio/tags/tag_text.h"

#include "base/encoding.h"
#include "base/format.h"
#include "base/scope_exit.h"

#include <iconv.h>

namespace tolvane {

std::string TagTextToUtf8(std::string_view text)
{
    return IsValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

std::string CodePageToUtf8String(int codePage, std::string text)
{
    if (codePage == kUtf8CodePage)
        return TagTextToUtf8(text);
    const iconv_t converter = iconv_open("UTF-8", FormatString("CP%d", codePage).c_str());
    if (reinterpret_cast<intptr_t>(converter) == -1)
        return TagTextToUtf8(text);
    const ScopeExit close([&] { iconv_close(converter); });

    // UTF-8 takes at most four bytes for a character. Should the room still not do, iconv fails
    // and the text takes the fallback, whole, since iconv moves only the pointer into it.
    std::string converted(4 * text.size(), '\0');
    char* in = text.data();
    char* out = converted.data();
    size_t inLeft = text.size();
    size_t outLeft = converted.size();
    // The code pages with combining marks hold their last letter back until the second call.
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == SIZE_MAX ||
        iconv(converter, nullptr, nullptr, &out, &outLeft) == SIZE_MAX)
        return TagTextToUtf8(text);
    return converted.substr(0, converted.size() - outLeft);
}

} // namespace tolvane
