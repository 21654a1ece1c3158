// The pages that open by themselves at fixed points in the life of an installation. Without a web site none opens, and
// none counts as shown.
#pragma once

#include "base/date_time.h"
#include "base/settings.h"

namespace tolvane {

constexpr Setting<bool> kDisableLaunchAtLogin{"Settings", "DisableLaunchAtLogin"};

// Once for each installation. Some users then get the survey scheduled.
void ShowFirstRunThanksPage(LDateTime now = GetCurrentTime());

// Once, in the second week.
void ShowThanksForTheWeekPage(LDateTime now = GetCurrentTime());

// After half a year and after a year.
void ShowLongTermThanksPage(LDateTime now = GetCurrentTime());

// A first run that ends with the user's session cannot open a browser. The first of these has the program start at the
// next login, and the second, at that start, opens the page and takes the arrangement back.
void PostponeThanksPageToNextLogin();
void ShowPostponedThanksPage();

void StoreRunTimes(int64_t secondsRun);

} // namespace tolvane
