/*
 * Builds the addresses of help, product and social pages and hands them to the desktop to open.
 * The functions that build an address return an empty optional when there is no page to show, and
 * Open then does nothing. Queries are joined from pieces, of which BuildWebQueryString has to come
 * first because it supplies the "?". Their values come from the settings, the install record, the
 * split tests and the usage counters.
 */
#include "services/usage/web_links.h"

#include "base/encoding.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/product.h"
#include "base/system_info.h"
#include "platform/desktop.h"
#include "services/usage/install_record.h"
#include "services/usage/split_tests.h"
#include "services/usage/usage_counters.h"
#include "services/usage/usage_stats.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tolvane {
namespace {

constexpr Setting<int> kHelpOpens{"Software", "HelpOpens"};
constexpr TextSetting kCustomValues{"Settings", "ThanksCustom"};
constexpr std::string_view kHelpContents = "index";

std::optional<std::string> LocalHelpUrl(std::string_view topic)
{
    const std::string path = PathCombine(GetHelpFolder(), topic, ".html");
    // A topic that is not a plain file name has no local page, even if a file exists at that path.
    return IsPlainFileName(topic) && FileExists(path) ? std::optional(MakeFileUrl(path)) : std::nullopt;
}

std::optional<std::string> OnlineHelpUrl(std::string_view topic)
{
    // Returning here also skips the query, whose building stores an install id where there is
    // none.
    if (!HasServer(Server::Help))
        return std::nullopt;
    // Before a first install is recorded, the number of days is sent as 0.
    return BuildServerUrl(Server::Help, FormatString("/help/en/%s/mac/%U.html", kProductId, topic) +
                                            BuildWebQueryString() + BuildUsageQueryParams() +
                                            BuildDaysRunsParams(GetDaysSinceFirstInstall().value_or(0)));
}

void Open(const std::optional<std::string>& url)
{
    if (url)
        OpenUrl(*url);
}

} // namespace

std::optional<std::string> BuildMakerPageUrl(std::string_view pageName)
{
    const bool onSecondSite = pageName.starts_with('+');
    // The encoding also turns the slashes between folders into "%2F", so they are put back:
    // "disc/index" ends up as "/disc/index.html".
    const std::string path = ReplaceAll(UrlEncode(pageName.substr(onSecondSite ? 1 : 0)), "%2F", "/");
    return BuildServerUrl(onSecondSite ? Server::SecondWebSite : Server::WebSite, "/" + path + ".html");
}

void OpenMakerWebPage(std::string_view pageName)
{
    Open(BuildMakerPageUrl(pageName));
}

std::optional<std::string> BuildKnowledgeBaseUrl(int article)
{
    // The web site comes first here, whereas help topics prefer the local page.
    if (auto online = BuildServerUrl(Server::WebSite, FormatString("/kb/%d.html", article)))
        return online;
    const auto local = LocalHelpUrl(FormatString("kb%d", article));
    // The result can still be empty, when the contents page is missing too.
    return local ? local : LocalHelpUrl(kHelpContents);
}

void OpenKnowledgeBaseArticle(int article)
{
    Open(BuildKnowledgeBaseUrl(article));
}

std::optional<std::string> ResolveHelpTopicUrl(std::string_view topic)
{
    if (auto local = LocalHelpUrl(topic))
        return local;
    const auto online = OnlineHelpUrl(topic);
    return online ? online : LocalHelpUrl(kHelpContents);
}

void OpenHelpTopic(std::string_view topic)
{
    // Raised before the address is built, so the "help" value in an online address already
    // includes this opening. It counts even if no page is found.
    kHelpOpens.Set(kHelpOpens.Get() + 1);
    Open(ResolveHelpTopicUrl(topic));
}

void OpenNewsletterPage()
{
    const std::string page = FormatString("/software/newsletter.html?software=%s&appname=%U&version=%sMAC",
                                          kProductName, kProductName, kProductVersion);
    // An unknown mail address or missing referral data leaves its parameter out altogether.
    Open(BuildServerUrl(Server::SecondWebSite,
                        page + ParameterUnlessEmpty("email", GetMailAccount()) + BuildReferralParam()));
}

void OpenUserForum()
{
    Open(BuildServerUrl(Server::Forum, FormatString("/forum/%s/", kProductId)));
}

void OpenSuggestionPage()
{
    OpenServerPage(Server::WebSite,
                   FormatString("/suggestions/index.html?software=%s&version=%sMAC", kProductName, kProductVersion));
}

std::optional<std::string> BuildProductPageUrl()
{
    // The slash survives because BuildMakerPageUrl restores it after encoding.
    return BuildMakerPageUrl(FormatString("%s/index", kProductId));
}

bool CanShare()
{
    // The web site is required as well, since the page to be shared is on it.
    return std::ranges::all_of(std::array{Server::WebSite, Server::Facebook, Server::Twitter, Server::LinkedIn},
                               HasServer);
}

// Ask CanShare first: without a web site the shared address is empty. Any network other than
// Facebook and Twitter gets the LinkedIn form of the address.
void OpenSharePage(Server network)
{
    const std::string page = BuildProductPageUrl().value_or("");
    if (network == Server::Facebook)
        OpenServerPage(network, FormatString("/sharer/sharer.php?u=%U", page));
    else if (network == Server::Twitter)
        OpenServerPage(network,
                       FormatString("/?status=%U%U", "I just downloaded Tolvane Disc Burning. Try it here: ", page));
    else
        OpenServerPage(network, FormatString("/shareArticle?url=%U&title=Qor+Software&mini=true", page));
}

void OpenMakerSocialPage(Server network)
{
    OpenServerPage(network, "/QorSoftware");
}

std::string ParameterUnlessEmpty(std::string_view name, std::string_view value)
{
    // Returning nothing for an empty value lets callers join the pieces without checks; "ref" with
    // "x" gives "&ref=x".
    return value.empty() ? std::string() : FormatString("&%s=%U", name, value);
}

std::string BuildWebQueryString()
{
    // GetInstallId creates the id at its first use, so building this string can write to the
    // settings.
    return FormatString("?software=%s&appname=%U&version=%sMAC&appbits=64&base=%s&domain=qor", kProductName,
                        kProductName, kProductVersion, kProductId) +
           ParameterUnlessEmpty("ref", GetSetting("Software", "Ref")) +
           FormatString("&instby=%U&iid=%U&help=%d&osver=%s", GetSetting("Software", "InstalledBy", "dl"),
                        GetInstallId(), kHelpOpens.Get(), GetSystemVersion()) +
           ParameterUnlessEmpty("svar", ReadSplitTestSetting());
}

std::string BuildUsageQueryParams()
{
    const int daysUsed = GetDaysUsedProgram();
    // The custom values are themselves a query string. They are encoded as a whole into one
    // parameter, so their own "&" and "=" do not mix with the outer ones.
    return ParameterUnlessEmpty("custom", kCustomValues.Get()) + MakeUsageParameter() + MakeUsageStatsParameter() +
           MakeUsageChoiceParameter() +
           ParameterUnlessEmpty("daysusedprogram", daysUsed > 0 ? IntToString(daysUsed) : "") +
           ParameterUnlessEmpty("usedkeys", GetSetting("Settings", "UsedKeys"));
}

std::string BuildDaysRunsParams(int days)
{
    // Sends one more than the stored number: 4 gives "&runs=5". The sum is made in 64 bits, so the
    // largest int does not overflow.
    return FormatString("&days=%d&runs=%d", days, int64_t{kRuns.Get()} + 1);
}

std::string BuildReferralParam()
{
    return ParameterUnlessEmpty("refdata", GetSetting("Software", "RefData"));
}

void SetThanksQueryValue(std::string_view name, std::string_view value)
{
    // All values live in one setting as a query string, so each change parses it, alters one name
    // and writes everything back. The other names are kept.
    LStringMap values = ParseQueryString(kCustomValues.Get());
    // An empty value erases its name. A value without a name changes nothing.
    if (value.empty())
        values.erase(std::string(name));
    else if (!name.empty())
        values[std::string(name)] = value;
    kCustomValues.Set(BuildQueryString(values));
}

int GetFirstRunActive10sec()
{
    return GetSettingInt("Settings", "FirstRunActive10sec");
}

std::string GetMailAccount()
{
    // The result is null when the variable is not set, and a string must not be made from null.
    const char* address = std::getenv("EMAIL");
    return address ? address : "";
}

} // namespace tolvane
