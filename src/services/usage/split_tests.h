// What tells one installation from another: its id, and the side that it is on in each split test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Eleven characters, made at first use.
std::string GetInstallId();

// Drawn at first use and the same ever after. A key begins with a capital letter and does not end with one.
bool IsSplitTestOn(std::string_view key);

// The tests drawn so far, one token after another.
std::string ReadSplitTestSetting();
void ClearSplitTests();

// Empty when the text has no token for the key.
std::optional<bool> SplitTestVariantFromText(std::string_view key, std::string_view text);

} // namespace tolvane
