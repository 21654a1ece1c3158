#include "app/startup/frame_services.h"

#include "app/services/about_box.h"
#include "app/services/crash_prompts.h"
#include "app/services/feedback_prompts.h"
#include "app/services/related_programs_offer.h"
#include "app/services/suite_dialog.h"
#include "app/services/update_prompts.h"
#include "app/startup/main_window.h"
#include "services/crash/bug_report.h"
#include "services/feedback/thanks_pages.h"
#include "services/servers.h"
#include "services/usage/usage_counters.h"
#include "services/usage/web_links.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kThanksTimer = 1;
constexpr int kThanksDelayMs = 30 * 60 * 1000;

struct PageCommand {
    int command;
    void (*open)();
};

// clang-format off
constexpr PageCommand kPageCommands[] = {
    {kCommandHomePage,          [] { OpenMakerWebPage("tolvane/index"); }},
    {kCommandSupportPage,       [] { OpenMakerWebPage("tolvane/support"); }},
    {kCommandMakerHomePage,     [] { OpenMakerWebPage("index"); }},
    {kCommandAudioSoftwarePage, [] { OpenMakerWebPage("software/audio"); }},
    {kCommandSendSuggestion,    OpenSuggestionPage},
    {kCommandSendBugReport,     OpenBugReportPage},
    {kCommandNewsletter,        OpenNewsletterPage},
    {kCommandUserForum,         OpenUserForum},
    {kCommandMakerOnFacebook,   [] { OpenMakerSocialPage(Server::Facebook); }},
    {kCommandLikeOnFacebook,    [] { OpenMakerSocialPage(Server::Facebook); }},
    {kCommandMakerOnTwitter,    [] { OpenMakerSocialPage(Server::Twitter); }},
    {kCommandShareOnFacebook,   [] { OpenSharePage(Server::Facebook); }},
    {kCommandShareOnTwitter,    [] { OpenSharePage(Server::Twitter); }},
    {kCommandShareOnLinkedIn,   [] { OpenSharePage(Server::LinkedIn); }},
};
// clang-format on

} // namespace

FrameServices::FrameServices(LMainWindow& window)
    : m_window(window), m_notices(window.GetInfoBar()), m_thanksTimer([](int) { ShowThanksForTheWeekPage(); })
{
    LoadUsageCounters();
}

void FrameServices::Start()
{
    const bool lastRunFailed = m_marker.DetectAbnormalTermination();
    m_window.GetToolBar().SetSharingAvailable(CanShare());
    m_window.GetToolBar().SetItemHidden(kCommandSuite, !IsSuiteUsable());
    if (m_window.IsHiddenAtStartup())
        return;
    m_notices.Start();
    ShowPostponedThanksPage();
    if (lastRunFailed && CanReportCrashes())
        AskAboutLastRun(&m_window);
}

bool FrameServices::OnCommand(int command)
{
    switch (command) {
    case kCommandAbout:
        ShowAboutBox(&m_window);
        return true;
    case kCommandSuite:
        SuiteDialog("Audio").ShowSuiteDialog(&m_window);
        return true;
    case kCommandInstallRelated:
        RunRelatedProgramsWizard(m_window);
        return true;
    case kCommandCheckForUpdates:
        CheckForUpdatesCommand(&m_window);
        return true;
    case kCommandHideShareIcons:
        m_window.GetToolBar().HideShareIcons();
        return true;
    case kCommandShowShareIcons:
        m_window.GetToolBar().ShowShareIcons();
        return true;
    default:
        break;
    }
    const auto page = std::ranges::find(kPageCommands, command, &PageCommand::command);
    if (page == std::end(kPageCommands))
        return m_notices.OnCommand(command);
    page->open();
    return true;
}

void FrameServices::OnActivate()
{
    if (!m_window.IsHiddenAtStartup() && !m_thanksTimer.IsArmed(kThanksTimer))
        m_thanksTimer.SetTimer(kThanksTimer, kThanksDelayMs);
}

void FrameServices::Finish(bool sessionEnding)
{
    m_notices.Stop();
    m_thanksTimer.KillAll();
    m_marker.Clear();
    if (m_window.IsHiddenAtStartup())
        return;

    StoreRunTimes(GetCurrentTime() - m_started);
    if (sessionEnding)
        PostponeThanksPageToNextLogin();
    else
        AfterRunFeedback();
    SaveUsageCounters();
}

} // namespace tolvane
