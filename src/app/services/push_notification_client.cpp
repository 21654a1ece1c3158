#include "app/services/push_notification_client.h"

#include "app/services/sibling_programs.h"
#include "app/startup/info_bar.h"
#include "gui/core/window.h"
#include "platform/desktop.h"
#include "services/servers.h"
#include "services/usage/install_record.h"

#include <algorithm>

namespace tolvane {
namespace {

using Action = LPushNotificationData::Action;

enum Command { kFirstButton = 811, kSecondButton = 812, kCross = 813 };
enum Timer { kFetchTimer, kRoundTimer };

} // namespace

LPushNotificationClient::LPushNotificationClient(LInfoBar& bar, NoticeTiming timing)
    : m_bar(bar), m_timing(std::move(timing)),
      m_timers([this](int timer) { timer == kFetchTimer ? Fetch() : ShowDueNotice(); })
{}

void LPushNotificationClient::Start()
{
    if (kRuns.Get() > 1 && HasServer(Server::Components))
        m_timers.SetTimer(kFetchTimer, m_timing.firstWaitMs);
}

void LPushNotificationClient::Stop()
{
    m_timers.KillAll();
    m_channel.Close();
    m_thread.RequestStop();
}

void LPushNotificationClient::Fetch()
{
    const auto fetch = [this, now = m_timing.now()](LThread& thread) {
        m_channel.Post([this, notices = FetchPushNotifications(thread, now)] {
            m_notices = notices;
            ShowDueNotice();
        });
    };
    m_thread.Start(fetch, kLowThreadPriority);
}

void LPushNotificationClient::ShowDueNotice()
{
    if (m_notices.empty() || !m_bar.GetWindow())
        return;
    const LDateTime now = m_timing.now();
    const auto due =
        std::ranges::find_if(m_notices, [&](const auto& notice) { return IsPushNotificationDue(notice, now); });
    if (due == m_notices.end() || m_bar.IsShown() || !m_bar.GetWindow()->IsActive())
        return m_timers.SetTimer(kRoundTimer, m_timing.roundMs);

    m_shown = *due;
    std::vector<LInfoBarButton> buttons;
    for (const LPushNotificationData::Button& button : due->buttons) {
        if (button.action == Action::None)
            break;
        buttons.push_back({button.label, buttons.empty() ? kFirstButton : kSecondButton});
    }
    m_bar.Show(due->body, buttons, kCross);
}

bool LPushNotificationClient::OnCommand(int command)
{
    if (command < kFirstButton || command > kCross)
        return false;
    const std::optional<LPushNotificationData> notice = std::exchange(m_shown, std::nullopt);
    if (notice && command == kCross)
        MarkPushNotificationViewed(*notice, m_timing.now());
    else if (notice)
        RunAction(*notice, notice->buttons[command - kFirstButton]);
    return true;
}

void LPushNotificationClient::RunAction(const LPushNotificationData& notice,
                                        const LPushNotificationData::Button& button)
{
    switch (button.action) {
    case Action::Later:
        MarkPushNotificationRemindLater(notice, m_timing.now());
        break;
    case Action::WebPage:
        OpenUrl(button.target);
        MarkPushNotificationViewed(notice, m_timing.now());
        break;
    case Action::Install:
        if (RunRelatedProgramTask(m_bar.GetWindow(), {.name = button.target, .referralTag = "pn"}))
            MarkPushNotificationViewed(notice, m_timing.now());
        break;
    case Action::None:
    case Action::Unknown:
        break;
    }
}

} // namespace tolvane
