// The file extensions that sound files are known by.
#pragma once

#include <string_view>

namespace tolvane {

// The extension comes with its dot, and matches only in lower case.
bool IsInAudioExtensionList(std::string_view extension);

} // namespace tolvane
