// Shows at most one of the maker's notices in each run, in the main window's info bar.
#pragma once

#include "base/notify.h"
#include "base/thread.h"
#include "base/window_timers.h"
#include "services/notifications/push_notifications.h"

namespace tolvane {

class LInfoBar;

struct NoticeTiming {
    int firstWaitMs = 300'000;
    int roundMs = 60'000; // between looks at whether a notice is due and the bar is free
    std::function<LDateTime()> now = GetCurrentTime;
};

class LPushNotificationClient {
public:
    explicit LPushNotificationClient(LInfoBar& bar, NoticeTiming timing = {});

    // Does nothing in the first runs, or without a server.
    void Start();
    void Stop();

    // True for the commands of a notice's buttons and its cross.
    bool OnCommand(int command);

private:
    void Fetch();
    void ShowDueNotice();
    void RunAction(const LPushNotificationData& notice, const LPushNotificationData::Button& button);

    LInfoBar& m_bar;
    NoticeTiming m_timing;
    std::vector<LPushNotificationData> m_notices;
    std::optional<LPushNotificationData> m_shown;
    LWindowTimers m_timers;
    MainThreadChannel m_channel;
    LThread m_thread{"LPNC"};
};

} // namespace tolvane
