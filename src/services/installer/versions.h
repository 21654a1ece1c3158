// Versions as numbers (major x 100 + minor), and asking the server for the newest.
#pragma once

#include "base/date_time.h"
#include "base/settings.h"
#include "base/task_context.h"

namespace tolvane {

constexpr int kBuildNumber = 150'000;

constexpr Setting<bool> kPromptUpdateDisabled{"Settings", "PromptUpdateDisabled"};

// From a decimal fraction: "15.1" is 1510. 0 for anything else.
int ParseVersionNumber(std::string_view text);

int GetProductVersionNumber();
int GetSystemVersionNumber(); // the kernel's: 601 for 6.1

struct VersionCheckResult {
    int version = 0;
    std::string infoUrl; // empty unless it is a web address

    bool IsNewer() const { return version > GetProductVersionNumber(); }
};

TaskResult CheckVersionWorker(LTaskContext& task, VersionCheckResult& result);

// Whether this start should look for a newer version: on request, and once for each system version when the build has
// grown old. Uses the request up.
bool TakeStartupVersionCheck(LDateTime now = GetCurrentTime());

// The newest version that a start-up check has seen, or 0.
constexpr Setting<int> kNewerVersion{"Settings", "NewerVersion"};

// The system version for which the start-up check last completed.
constexpr Setting<int> kCheckedSystemVersion{"Settings", "OSCheck"};

} // namespace tolvane
