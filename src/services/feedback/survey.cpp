#include "services/feedback/survey.h"

#include "base/folders.h"
#include "base/http.h"
#include "base/product.h"
#include "platform/scheduled_launch.h"
#include "services/servers.h"
#include "services/usage/install_record.h"
#include "services/usage/split_tests.h"
#include "services/usage/web_links.h"

namespace tolvane {
namespace {

constexpr std::string_view kLaunchName = "LikeSurvey";

std::string ReferralTagParameter()
{
    return ParameterUnlessEmpty("ref", GetSetting("Software", "Ref"));
}

} // namespace

bool CanAskForFeedback()
{
    return HasServer(Server::WebSite);
}

void ScheduleSurveyForSomeUsers(LDateTime now)
{
    constexpr int64_t kNewBuildSeconds = 21 * kSecondsPerDay;
    constexpr int64_t kSoonSeconds = 45;
    constexpr int64_t kLaterSeconds = 2 * kSecondsPerDay;

    const int oneIn = now - GetBuildDate() < kNewBuildSeconds ? 2 : 10;
    if (!IsSplitTestOn("FG5h") || now % oneIn != 0)
        return;
    const bool soon = now / oneIn % 2 == 0;
    if (soon)
        kShowSurveyNow.Set(true);
    ScheduleSurveyLaunch(now + (soon ? kSoonSeconds : kLaterSeconds));
}

void ScheduleSurveyLaunch(LDateTime moment)
{
    CreateScheduledLaunch({}, kLaunchName, GetExecutablePath(), kSurveySwitch, moment);
}

void RemoveSurveyLaunch()
{
    RemoveScheduledLaunch(kLaunchName);
}

bool CountRuns()
{
    constexpr int kRunsBeforeRating = 8;
    const int runs = kRuns.Get();
    kRuns.Set(runs + 1);
    kRunsSinceLastInstall.Set(kRunsSinceLastInstall.Get() + 1);
    return runs == kRunsBeforeRating;
}

void OpenRatingPage(int rating)
{
    OpenServerPage(Server::WebSite,
                   FormatString("/software/rateit.html?software=%s&appname=%U&version=%s&rating=%d"
                                "&os=Mac&lang=en&appbits=64&base=%s&domain=qor",
                                kProductName, kProductTitle, kProductVersion, rating, kProductId) +
                       ReferralTagParameter() + ParameterUnlessEmpty("email", GetMailAccount()) +
                       FormatString("&instby=%U&iid=%U", GetSetting("Software", "InstalledBy", "dl"), GetInstallId()) +
                       ParameterUnlessEmpty("svar", ReadSplitTestSetting()) + BuildReferralParam() +
                       BuildUsageQueryParams());
}

void OpenLikeItPage()
{
    OpenServerPage(
        Server::WebSite,
        FormatString("/software/likeit.html?software=%s&version=%sMAC&appname=%U&domain=qor&base=%s&email=%U",
                     kProductName, kProductVersion, kProductTitle, kProductId, GetMailAccount()) +
            ReferralTagParameter() + ParameterUnlessEmpty("svar", ReadSplitTestSetting()) + BuildUsageQueryParams());
}

void PostCommentReport(std::string_view comment)
{
    constexpr size_t kLongestIgnored = 10;
    constexpr int kTimeoutMs = 23'194;
    const std::optional<std::string> url = BuildServerUrl(Server::Reports, "/report");
    if (!url || Utf8Length(comment) <= kLongestIgnored)
        return;
    LSilentTaskContext task;
    HttpPostForm(task, *url,
                 FormatString("software=%s&version=%s&report=COMMENT&text=COMMENT-%U&language=en&platform=Mac%s",
                              kProductName, kProductVersion, comment, BuildUsageQueryParams()),
                 kTimeoutMs);
}

} // namespace tolvane
