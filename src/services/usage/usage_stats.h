// Which features are used, kept in the settings. Web links carry one of them as a sample.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

void RecordUsageStat(std::string_view feature);
void RecordLastFailure(std::string_view what, std::string_view reason);
void SetUsageStatsChoice(std::string_view choice, int value);

// For a run that nobody watches (-hide), which is not counted: from here on, the three above record nothing.
void StopRecordingUsage();

// "&usagestats=Name%28count%29" and "&usechoice=Name%28value%29", or nothing.
std::string MakeUsageStatsParameter();
std::string MakeUsageChoiceParameter();

} // namespace tolvane
