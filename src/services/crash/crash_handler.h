// Crash logs. A fatal signal leaves one, with a backtrace, and then ends the process as it would have anyway.
#pragma once

#include "base/date_time.h"

namespace tolvane {

constexpr std::string_view kCrashHandlerSwitch = "-crashhandler";

// With `startReporter`, a crash also starts this program with kCrashHandlerSwitch.
void InstallCrashHandler(bool startReporter);

// "tolvane/crashes" in the user's state folder.
std::string GetCrashLogFolder();

struct CrashLog {
    std::string path;
    LDateTime time = 0;
};

// Empty when there is none, or the newest is that of another version.
std::optional<CrashLog> FindNewestCrashLog();

} // namespace tolvane
