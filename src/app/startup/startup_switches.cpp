/*
 * Sorts the arguments of the process into the flags of StartupSwitches, leaving in its remaining
 * list all that was not erased. ReadStartupSwitches takes some switches only from the front of the
 * line and finds others anywhere; the remaining functions judge a whole line without changing it.
 */
#include "app/startup/startup_switches.h"

#include "platform/scheduled_launch.h"
#include "services/crash/crash_handler.h"
#include "services/feedback/survey.h"
#include "services/suite/related_programs.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::string_view kVersionSwitch = "-version";

} // namespace

StartupSwitches ReadStartupSwitches(const LStringList& arguments)
{
    StartupSwitches switches{.remaining = arguments};
    if (arguments.empty())
        return switches;
    LStringList& rest = switches.remaining;

    switches.version = AsksForVersion(arguments);

    switches.reportCrash = arguments.size() == 1 && arguments[0] == kCrashHandlerSwitch;
    // A missing selection gives 0 rather than no value, so the request itself is still seen.
    if (arguments[0].starts_with(kInstallRelatedSwitch))
        switches.relatedPrograms = arguments.size() > 1 ? static_cast<uint32_t>(ParseHex(arguments[1])) : 0;
    switches.install = arguments[0] == "-installer";
    // The name goes only along with its switch: "-installer -username" without a name loses just
    // its first argument.
    if (switches.install)
        rest.erase(rest.begin(), rest.begin() + (rest.size() >= 3 && rest[1] == "-username" ? 3 : 1));

    switches.survey = std::erase(rest, kSurveySwitch) > 0;
    // The erase stands before the test of survey so that it runs in either case; the other way
    // round, a survey launch would keep -scheduled_launch in the rest.
    switches.scheduled = std::erase(rest, kScheduledLaunchSwitch) > 0 || switches.survey;
    return switches;
}

bool AsksForVersion(const LStringList& line)
{
    return std::ranges::any_of(line,
                               [](const std::string& argument) { return EqualsNoCase(argument, kVersionSwitch); });
}

bool IsCommandApiCall(const LStringList& line)
{
    return !line.empty() && (EqualsNoCase(line[0], "-testapi") || AsksForVersion(line));
}

bool IsPlainLaunch(std::span<const std::string> line)
{
    return std::ranges::all_of(line, &std::string::empty);
}

} // namespace tolvane
