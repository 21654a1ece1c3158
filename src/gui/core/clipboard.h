// Plain text on the desktop's clipboard. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

bool ClipboardHasText();
// Empty when the clipboard holds no text.
std::string GetClipboardText();
void SetClipboardText(std::string_view text);

} // namespace tolvane
