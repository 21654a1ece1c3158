// The settings that start-up and closing keep.
#pragma once

#include "base/settings.h"

namespace tolvane {

inline constexpr std::string_view kMainWindowSection = "MainWindow";

// Set by every start.
inline constexpr Setting<bool> kFirstRunDoneSetting{"Settings", "FirstRun"};

} // namespace tolvane
