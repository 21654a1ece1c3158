/*
 * Writes a service and a timer unit into the user's systemd folder and has systemctl load or stop
 * the timer. In a process that a timer has started, the systemctl calls are queued by timer name
 * and run later by RunQueuedScheduleCommands, while the unit files change at once.
 */
#include "platform/scheduled_launch.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/process.h"
#include "base/product.h"

#include <array>
#include <map>

namespace tolvane {
namespace {

enum class Change { Load, Unload };

bool g_scheduledLaunch = false;
// Removing a schedule and creating it again in one run leaves a single Load for its timer.
std::map<std::string, Change> g_queue; // by timer unit: the last change holds

std::string UnitFolder()
{
    return PathCombine(GetConfigFolder(), "systemd/user");
}

// The service and the timer must differ in nothing but the kind: the timer names no unit to start,
// so systemd takes the service of the same name.
std::string UnitName(std::string_view name, std::string_view kind)
{
    return FormatString("%s.schedule.%s.%s", kApplicationId, name, kind);
}

// systemd.syntax(7), "Quoting"; "%" begins a specifier.
std::string Quote(std::string_view word)
{
    std::string text = ReplaceAll(ReplaceAll(word, "\\", "\\\\"), "\"", "\\\"");
    return '"' + ReplaceAll(ReplaceAll(text, "\n", "\\n"), "%", "%%") + '"';
}

// systemd.time(7), "Calendar events". Empty for a week without days.
std::string CalendarEvent(const ScheduleSpec& schedule, LDateTime moment)
{
    const CalendarTime time = ToLocalTime(moment);
    const std::string clock = FormatString("%.2d:%.2d:%.2d", time.hour, time.minute, time.second);
    if (schedule.repeat == ScheduleSpec::Repeat::Once)
        return FormatDateYmd(moment) + " " + clock;
    if (schedule.repeat == ScheduleSpec::Repeat::Daily)
        return "*-*-* " + clock;

    // The order follows the bits of weekdays. A value of 34 has bits 1 and 5 set and gives
    // "Mon,Fri *-*-* 07:30:00" for half past seven.
    constexpr std::array kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    LStringList days;
    for (size_t day = 0; day < kWeekdays.size(); ++day) {
        if (schedule.weekdays >> day & 1)
            days.push_back(kWeekdays[day]);
    }
    return days.empty() ? "" : Join(days, ",") + " *-*-* " + clock;
}

std::string ServiceUnit(const std::string& program, std::string_view argument)
{
    // The colon keeps systemd from reading "$" as a variable. A browser that the program opens must outlive it.
    return FormatString("[Unit]\nDescription=%s\n\n[Service]\nExecStart=%s %s%s\nKillMode=process\n", kProductTitle,
                        Quote(":" + program), kScheduledLaunchSwitch, argument.empty() ? "" : " " + Quote(argument));
}

// Persistent makes up for a run that fell due while the timer was not active, for instance with
// the computer off.
std::string TimerUnit(std::string_view event)
{
    return FormatString("[Unit]\nDescription=%s\n\n[Timer]\nOnCalendar=%s\nPersistent=true\n\n"
                        "[Install]\nWantedBy=timers.target\n",
                        kProductTitle, event);
}

bool Apply(const std::string& timer, Change change)
{
    if (change == Change::Unload)
        return RunSystemCommand({"systemctl", "--user", "stop", timer});
    // Enabling links the timer into timers.target, so that it returns with the next session, and
    // makes systemd reload its units. A restart, unlike a start, also brings a new time to a timer
    // that is already running.
    return RunSystemCommand({"systemctl", "--user", "enable", timer}) &&
           RunSystemCommand({"systemctl", "--user", "restart", timer});
}

bool ApplyOrQueue(const std::string& timer, Change change)
{
    if (!g_scheduledLaunch)
        return Apply(timer, change);
    // True here means only that the change is queued; whether it worked shows in the result of
    // RunQueuedScheduleCommands.
    g_queue[timer] = change;
    return true;
}

} // namespace

bool CreateScheduledLaunch(const ScheduleSpec& schedule, std::string_view name, const std::string& program,
                           std::string_view argument, LDateTime moment)
{
    const std::string event = CalendarEvent(schedule, moment);
    const std::string timer = UnitName(name, "timer");
    // Both files must be in place before systemd hears of the timer. A weekly schedule without
    // days stops here, before anything is written.
    return !event.empty() && CreateFolderRecursive(UnitFolder(), FolderAccess::Private) &&
           WriteWholeFile(PathCombine(UnitFolder(), UnitName(name, "service")), ServiceUnit(program, argument)) &&
           WriteWholeFile(PathCombine(UnitFolder(), timer), TimerUnit(event)) && ApplyOrQueue(timer, Change::Load);
}

void RemoveScheduledLaunch(std::string_view name)
{
    const std::string timer = UnitName(name, "timer");
    if (FileExists(PathCombine(UnitFolder(), timer)))
        ApplyOrQueue(timer, Change::Unload);
    // The first of these is the link that enabling made. Unload only stops the timer, so the link
    // has to be deleted here.
    for (const std::string& file : {"timers.target.wants/" + timer, timer, UnitName(name, "service")})
        DeleteFile(PathCombine(UnitFolder(), file));
}

void SetScheduledLaunchFlag(bool scheduled)
{
    g_scheduledLaunch = scheduled;
}

bool RunQueuedScheduleCommands()
{
    bool succeeded = true;
    // The exchange empties the queue, so a second call repeats nothing. One failed change does not
    // keep the others from being applied.
    for (const auto& [timer, change] : std::exchange(g_queue, {}))
        succeeded &= Apply(timer, change);
    return succeeded;
}

} // namespace tolvane
