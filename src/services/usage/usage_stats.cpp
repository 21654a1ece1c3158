/*
 * Records feature counts, choices and the last failure in the settings, and formats one randomly
 * picked entry of a section as a link parameter. A single flag shared by the recording functions
 * can switch them off. The functions that make parameters ignore it, so values stored earlier are
 * still sent.
 */
#include "services/usage/usage_stats.h"

#include "base/format.h"
#include "base/settings.h"
#include "base/system_info.h"

#include <atomic>

namespace tolvane {
namespace {

constexpr std::string_view kStatsSection = "UsageStats";
constexpr std::string_view kChoiceSection = "UsageStatsChoice";
constexpr TextSetting kLastFailed{kStatsSection, "LastFailed"};
constexpr TextSetting kLastFailedReason{kStatsSection, "LastFailedReason"};

// Atomic, so that one thread can clear it while others record. Nothing here sets it again.
std::atomic<bool> g_recording{true};

std::string MakeSampleParameter(std::string_view parameter, std::string_view section, const LStringList& names)
{
    if (names.empty())
        return {};
    // The cast makes the remainder unsigned, so the index is within the list, which is not empty
    // here.
    const std::string& name = names[size_t(RandomInt()) % names.size()];
    // "%%" gives a plain percent sign, so the brackets arrive already encoded: a count of 12 ends
    // in "%2812%29".
    return FormatString("&%s=%U%%28%d%%29", parameter, name, GetSettingInt(section, name));
}

} // namespace

void RecordUsageStat(std::string_view feature)
{
    if (!g_recording)
        return;
    // Widened to 64 bits before 1 is added, so that the sum cannot overflow an int.
    SetSettingInt(kStatsSection, feature, int64_t{GetSettingInt(kStatsSection, feature)} + 1);
}

void RecordLastFailure(std::string_view what, std::string_view reason)
{
    if (!g_recording)
        return;
    kLastFailed.Set(what);
    kLastFailedReason.Set(reason);
}

void SetUsageStatsChoice(std::string_view choice, int value)
{
    if (!g_recording)
        return;
    SetSettingInt(kChoiceSection, choice, value);
}

void StopRecordingUsage()
{
    g_recording = false;
}

std::string MakeUsageStatsParameter()
{
    LStringList names = LSettingsKey(kStatsSection).GetValueNames();
    // The two failure texts share the section with the counts and would otherwise be sampled as
    // numbers.
    std::erase(names, kLastFailed.name);
    std::erase(names, kLastFailedReason.name);
    return MakeSampleParameter("usagestats", kStatsSection, names);
}

std::string MakeUsageChoiceParameter()
{
    return MakeSampleParameter("usechoice", kChoiceSection, LSettingsKey(kChoiceSection).GetValueNames());
}

} // namespace tolvane
