// The satisfaction survey and the rating: when they are due, and where their answers go.
#pragma once

#include "base/date_time.h"
#include "base/settings.h"

namespace tolvane {

// The argument of a launch that is only for the survey.
constexpr std::string_view kSurveySwitch = "-surveysched";

// The survey follows the next run.
constexpr Setting<bool> kShowSurvey{"Software", "ShowSurvey"};

// The user has only just used the program.
constexpr Setting<bool> kShowSurveyNow{"Software", "ShowSurveyNow"};

// Whether the answers would go anywhere.
bool CanAskForFeedback();

// The second of the clock draws the sample.
void ScheduleSurveyForSomeUsers(LDateTime now);

void ScheduleSurveyLaunch(LDateTime moment);
void RemoveSurveyLaunch();

// Counts a run. True at the end of the ninth, when the rating is due.
bool CountRuns();

// From 1, the best, to 4.
void OpenRatingPage(int rating);
void OpenLikeItPage();

// A comment of up to ten characters is not worth sending.
void PostCommentReport(std::string_view comment);

} // namespace tolvane
