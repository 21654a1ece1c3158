#include "app/services/update_prompts.h"

#include "gui/core/message_box.h"
#include "gui/core/optional_message_dialog.h"
#include "gui/core/progress_window.h"
#include "platform/desktop.h"
#include "services/installer/versions.h"
#include "services/servers.h"
#include "services/usage/split_tests.h"
#include "services/usage/web_links.h"

namespace tolvane {
namespace {

constexpr std::string_view kUpdateTitle = "Updated Version Available";
constexpr std::string_view kCurrentTitle = "Version Current";

enum Choice { kNewsletter = 5000, kFacebook = 5001, kTwitter = 5002 };

TaskResult CheckVersionTask(LWindow* owner, VersionCheckResult& result)
{
    return LProgressWindow("Checking for Updates").RunModal(owner, [&](LTaskContext& task) {
        return CheckVersionWorker(task, result);
    });
}

std::vector<MessageAction> SocialChoices(std::string_view twitterName)
{
    std::vector<MessageAction> choices;
    const auto add = [&](Choice choice, Server server, std::string_view name) {
        if (HasServer(server))
            choices.push_back({choice, FormatString("Follow version updates on %s", name),
                               FormatString("Select if you have a %s account", name)});
    };
    add(kFacebook, Server::Facebook, "Facebook");
    add(kTwitter, Server::Twitter, twitterName);
    return choices;
}

void OfferChoices(LWindow* owner, std::string_view title, std::string_view text, std::string_view detail,
                  std::vector<MessageAction> choices)
{
    const int choice = LOptionalMessageDialog(owner, title, text, detail, std::move(choices)).DoModal();
    if (choice == kNewsletter)
        OpenNewsletterPage();
    else if (choice == kFacebook || choice == kTwitter)
        OpenMakerSocialPage(choice == kFacebook ? Server::Facebook : Server::Twitter);
}

void ReportCurrentInOneDialog(LWindow* owner)
{
    std::vector<MessageAction> choices = SocialChoices("X");
    choices.insert(choices.begin(), {kNewsletter, "Sign up to our Qor version update newsletter",
                                     "Select to be notified of future releases"});
    OfferChoices(
        owner, kCurrentTitle, "Excellent, you are using the most up-to-date version.",
        "For automatic and instant notifications of new version, sign up or follow us using the options below.",
        choices);
}

void ReportCurrentInTwoSteps(LWindow* owner)
{
    if (LMessageBox::AskFirstButton(owner,
                                    "You are using the current version.\r\n\r\nSign up to the Qor Version Update "
                                    "Newsletter today to be notified of future releases.",
                                    kCurrentTitle, "Sign Up", "Maybe Later"))
        OpenNewsletterPage();
    if (const std::vector<MessageAction> choices = SocialChoices("Twitter"); !choices.empty())
        OfferChoices(owner, "Follow Qor Software Releases",
                     "Sign up to follow Qor Software for automatic, instant program release notifications of new "
                     "versions.",
                     "", choices);
}

void ReportCurrent(LWindow* owner)
{
    if (!HasServer(Server::SecondWebSite)) // there is no newsletter to offer
        LMessageBox(owner, "You are using the current version.", kCurrentTitle).Run();
    else if (IsSplitTestOn("YZwa"))
        ReportCurrentInOneDialog(owner);
    else
        ReportCurrentInTwoSteps(owner);
}

void ReportNewer(LWindow* owner, const std::string& infoUrl)
{
    if (!kPromptUpdateDisabled.Get() &&
        LMessageBox::AskFirstButton(owner,
                                    "An updated version of Tolvane is now available for download online. Do you want "
                                    "to see more information about the new version?",
                                    kUpdateTitle, "View", "Cancel"))
        OpenUrl(infoUrl.empty() ? BuildProductPageUrl().value_or("") : infoUrl);
}

bool WantsNewVersionNow()
{
    return !kPromptUpdateDisabled.Get() && HasServer(Server::WebSite) &&
           LMessageBox::AskFirstButton(nullptr,
                                       FormatString("New features and bug fixes have been added to Tolvane.\r\n\r\n"
                                                    "You can download the new version from %s.",
                                                    GetServerName(Server::WebSite)),
                                       kUpdateTitle, "Get New Version", "Maybe later");
}

} // namespace

void CheckForUpdatesCommand(LWindow* owner)
{
    VersionCheckResult newest;
    if (CheckVersionTask(owner, newest) != TaskResult::Done)
        LMessageBox(owner, "Online version information for Tolvane is not currently available.",
                    "No Version Information")
            .Run();
    else if (newest.IsNewer())
        ReportNewer(owner, newest.infoUrl);
    else
        ReportCurrent(owner);
}

bool StartupVersionChecks(LDateTime now)
{
    if (!TakeStartupVersionCheck(now))
        return true;
    VersionCheckResult newest{kNewerVersion.Get()};
    if (!newest.IsNewer()) {
        if (const TaskResult result = CheckVersionTask(nullptr, newest); result != TaskResult::Done)
            return result == TaskResult::Failed;
        kNewerVersion.Set(newest.version);
    }
    kCheckedSystemVersion.Set(GetSystemVersionNumber());
    if (!newest.IsNewer() || !WantsNewVersionNow())
        return true;
    OpenUrl(BuildProductPageUrl().value_or(""));
    return false;
}

} // namespace tolvane
