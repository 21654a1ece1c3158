// Has the system start this program later, through a timer of the user's systemd.
#pragma once

#include "base/date_time.h"

namespace tolvane {

// The first argument of a launch that a timer has made.
constexpr std::string_view kScheduledLaunchSwitch = "-scheduled_launch";

struct ScheduleSpec {
    enum class Repeat { Once, Daily, Weekly };

    Repeat repeat = Repeat::Once;
    unsigned weekdays = 0; // for Weekly: bit 0 is Sunday
};

// The moment gives the time of day, and for a single launch the date. `argument` may be empty.
bool CreateScheduledLaunch(const ScheduleSpec& schedule, std::string_view name, const std::string& program,
                           std::string_view argument, LDateTime moment);
void RemoveScheduledLaunch(std::string_view name);

// Says that a timer has started this process. systemd is then told of changes only by RunQueuedScheduleCommands, at
// the end, so that the unit does not change under its running program. For the main thread, like all of this.
void SetScheduledLaunchFlag(bool scheduled = true);
bool RunQueuedScheduleCommands();

} // namespace tolvane
