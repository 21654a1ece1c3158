#include "services/feedback/thanks_pages.h"

#include "base/encoding.h"
#include "base/folders.h"
#include "base/format.h"
#include "platform/desktop_entry.h"
#include "services/feedback/survey.h"
#include "services/servers.h"
#include "services/usage/install_record.h"
#include "services/usage/web_links.h"

namespace tolvane {
namespace {

constexpr Setting<bool> kThanksShown{"Settings", "Thanks"};
constexpr Setting<bool> kThanksAtLogin{"Settings", "MacLaunchAtLogin"};
constexpr Setting<int64_t> kFirstRunSeconds{"Settings", "FirstRunDurationSeconds"};

Server ChooseThanksPageHost()
{
    LStringMap referral = ParseQueryString(GetSetting("Software", "RefData"));
    const bool referred = !referral["ref"].empty() && !referral["refdate"].empty();
    return referred && HasServer(Server::SecureWebSite) ? Server::SecureWebSite : Server::WebSite;
}

bool IsFirstRunThanksPageDue()
{
    return !kThanksShown.Get() && HasServer(ChooseThanksPageHost());
}

void OpenThanksPage(Server server, std::string_view name, std::string_view parameters = {})
{
    OpenServerPage(server, FormatString("/software/%s.html%s%s%s%s", name, BuildWebQueryString(),
                                        BuildUsageQueryParams(), parameters, BuildReferralParam()));
}

} // namespace

void ShowFirstRunThanksPage(LDateTime now)
{
    if (!IsFirstRunThanksPageDue())
        return;
    kThanksShown.Set(true);
    const int64_t seconds = kFirstRunSeconds.Get();
    OpenThanksPage(ChooseThanksPageHost(), "thanks",
                   (seconds > 0 ? FormatString("&secsfr=%d", seconds) : "") +
                       FormatString("&active10s=%d", GetFirstRunActive10sec()));
    ScheduleSurveyForSomeUsers(now);
}

void ShowThanksForTheWeekPage(LDateTime now)
{
    constexpr Setting<bool> kShown{"Settings", "ThanksWeekShown"};
    constexpr int64_t kWeek = 7 * kSecondsPerDay;
    const LDateTime installed = kInstallDate.Get();
    if (kShown.Get() || !HasServer(Server::WebSite) || now - kWeek < installed || now - 2 * kWeek >= installed)
        return;
    kShown.Set(true);
    OpenThanksPage(Server::WebSite, "thanksfortheweek");
}

void ShowLongTermThanksPage(LDateTime now)
{
    constexpr Setting<int> kLastShownAtDay{"Settings", "LongTermDays"};
    constexpr int kHalfYear = 180;
    constexpr int kYear = 365;
    const int last = kLastShownAtDay.Get();
    const int days = GetDaysSinceFirstInstall(now).value_or(0);
    if (!HasServer(Server::WebSite) || last >= kYear || days < (last < kHalfYear ? kHalfYear : kYear))
        return;
    OpenThanksPage(Server::WebSite, "thanksforusing", BuildDaysRunsParams(days));
    kLastShownAtDay.Set(days);
}

void PostponeThanksPageToNextLogin()
{
    if (IsFirstRunThanksPageDue() && !kDisableLaunchAtLogin.Get() && !IsLaunchAtLoginInstalled() &&
        SetLaunchAtLogin(GetExecutablePath()))
        kThanksAtLogin.Set(true);
}

void ShowPostponedThanksPage()
{
    if (!kThanksAtLogin.Get())
        return;
    if (IsLaunchAtLoginInstalled()) {
        ShowFirstRunThanksPage();
        RemoveLaunchAtLogin();
    }
    kThanksAtLogin.Set(false);
}

void StoreRunTimes(int64_t secondsRun)
{
    constexpr Setting<int64_t> kMinutesRun{"Settings", "MinutesRunSinceLastInstall"};
    if (kFirstRunSeconds.Get() == 0)
        kFirstRunSeconds.Set(secondsRun);
    kMinutesRun.Set(kMinutesRun.Get() + (secondsRun + 30) / 60);
}

} // namespace tolvane
