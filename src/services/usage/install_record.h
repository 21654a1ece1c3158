// When the program was installed, which version came before, and on how many days it has been used.
#pragma once

#include "base/date_time.h"
#include "base/settings.h"

namespace tolvane {

constexpr Setting<int64_t> kInstallDate{"Settings", "InstallDate", -1};
constexpr Setting<int64_t> kInstallDateFirst{"Settings", "InstallDateFirst"};
constexpr Setting<int> kRuns{"Settings", "Runs"};
constexpr Setting<int> kRunsSinceLastInstall{"Settings", "RunsSinceLastInstall"};
constexpr TextSetting kCurrentVersion{"Settings", "CurrentVersion"};
constexpr TextSetting kPreviousVersion{"Settings", "PreviousVersion"};
constexpr Setting<bool> kOsCheckRequired{"Settings", "OSCheckRequired"};

// True when the steps of an installation are due for the running copy.
bool IsInstalledCopyNewer();

void RecordInstallInSettings(LDateTime now = GetCurrentTime());

// To the nearest day; empty before the first installation.
std::optional<int> GetDaysSinceFirstInstall(LDateTime now = GetCurrentTime());

// Counts each local date once.
void CountDaysUsedProgram(LDateTime now = GetCurrentTime());
int GetDaysUsedProgram();

} // namespace tolvane
