// Values that all our products see, in "SharedSettings.xml" of the shared support folder. Writers take turns.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

std::string ReadSharedSetting(std::string_view section, std::string_view key, std::string_view fallback = {});
bool WriteSharedSetting(std::string_view section, std::string_view key, std::string_view value);

} // namespace tolvane
