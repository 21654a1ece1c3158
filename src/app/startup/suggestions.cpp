/*
 * Counts the uses of a feature in the settings and offers a related program in the info bar once a
 * use reaches a stored threshold. Each row has a counter of its own, and its threshold is kept
 * under the program's name; the threshold doubles whenever the suggestion is shown.
 */
#include "app/startup/suggestions.h"

#include "app/mainwindow/command_ids.h"
#include "app/startup/info_bar.h"
#include "app/startup/startup_settings.h"
#include "base/format.h"
#include "services/suite/programs.h"

#include <climits>

namespace tolvane {
namespace {

constexpr int kCommandNoThanks = 6000; // nobody handles it: closing the bar is all that it does
constexpr int kFirstShownAtUse = 5;

struct SuggestionRow {
    std::string_view counterKey;
    std::string_view program;
    std::string_view text;
    int command;
};

// In the order of Suggestion.
constexpr SuggestionRow kSuggestions[] = {
    {"AddOtherAudioNum", "Quavern", "For a universal audio file format converter", kCommandRunQuavern},
    {"AddVideoFilesNum", "Ostrik", "For a universal video file converter", kCommandRunOstrik},
    {"CreateMenuNum", "Vexomar", "For HD video editing made easy", kCommandRunVexomar},
};

} // namespace

void CountUseAndSuggest(LInfoBar& bar, Suggestion suggestion)
{
    // Until the first-run setting is on, uses are not even counted.
    if (!kFirstRunDoneSetting.Get())
        return;
    const SuggestionRow& row = kSuggestions[static_cast<size_t>(suggestion)];
    const std::string nextShowKey = FormatString("%sNextShow", row.program);
    const Setting<int64_t> nextShow{"InfoBar", nextShowKey, kFirstShownAtUse};
    const Setting<int> counter{"InfoBar", row.counterKey, 1};

    // Held below INT_MAX so that the use + 1 at the end cannot overflow.
    const int use = std::min(counter.Get(), INT_MAX - 1);
    // If the bar is taken or the program cannot start, the threshold stays as it is and a later
    // use tries again: missed at use 5, the suggestion can come at 6, and the next is due at 10.
    if (!bar.IsShown() && use >= nextShow.Get() && CanLaunchProgram(row.program)) {
        bar.Show(row.text, {{FormatString("Try %s Now", row.program), row.command}, {"No Thanks", kCommandNoThanks}});
        nextShow.Set(2 * nextShow.Get());
    }
    counter.Set(use + 1);
}

} // namespace tolvane
