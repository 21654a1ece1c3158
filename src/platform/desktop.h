// Handing addresses and files to the user's other programs.
#pragma once

#include <string>

namespace tolvane {

// Opens a web address or a local file in its default application, without waiting. An empty text opens nothing.
void OpenUrl(const std::string& url);

// Shows the file in the file manager.
void ExploreToFile(const std::string& path);

// "file://" and the encoded absolute path.
std::string MakeFileUrl(const std::string& path);

} // namespace tolvane
