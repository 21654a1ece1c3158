// The settings that start-up and closing keep.
#pragma once

#include "base/settings.h"

namespace tolvane {

inline constexpr std::string_view kMainWindowSection = "MainWindow";

// Set by every start.
inline constexpr Setting<bool> kFirstRunDoneSetting{"Settings", "FirstRun"};

// Beginning with "0": the main window is shown only once start-up is over, and another launch brings it forward only
// from the task bar.
inline constexpr Setting<std::string_view> kMainWindowShownAtStartupSetting{"Settings", "MainWindowShownAtStartup"};

inline bool IsMainWindowShownAtStartup()
{
    return !kMainWindowShownAtStartupSetting.Get().starts_with('0');
}

} // namespace tolvane
