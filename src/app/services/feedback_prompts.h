// The survey, the rating and whatever else follows a run. Without a web site none of it is shown.
#pragma once

namespace tolvane {

// Counts the run, and opens the pages and the prompts that are due.
void AfterRunFeedback();

// For a launch that was scheduled for the survey. True when the user wants the program to start after it.
bool RunScheduledSurvey();

// The survey. True when the user chose to run the program now.
bool ShowRateDialog();

void ShowRateItDialog();

} // namespace tolvane
