// The maker's notices: the list on the components server, which notice is due, and what the user has done with each.
#pragma once

#include "base/date_time.h"
#include "base/task_context.h"

#include <array>
#include <climits>
#include <vector>

namespace tolvane {

struct LPushNotificationData {
    enum class Action { None, WebPage, Install, Later, Unknown };

    struct Button {
        Action action = Action::None;
        std::string label;
        std::string target; // a web address, or the plain name of a program
    };

    struct Range {
        int64_t least = 0;
        int64_t most = INT64_MAX;

        bool Contains(int64_t value) const { return least <= value && value <= most; }
    };

    std::string id; // a plain name, as it names the notice's settings
    bool forThisPlatform = true;
    Range systemVersions;
    Range programVersions;
    Range buildNumbers;
    Range times;
    std::string body;
    std::array<Button, 2> buttons;
};

// One notice on each line, as a query string, up to the first empty line. Those that cannot be shown are left out.
std::vector<LPushNotificationData> ParsePushNotifications(std::string_view list);

// Asks the server at most once a week, and uses its last answer in between.
std::vector<LPushNotificationData> FetchPushNotifications(LTaskContext& task, LDateTime now);

bool IsPushNotificationDue(const LPushNotificationData& notice, LDateTime now);

void MarkPushNotificationViewed(const LPushNotificationData& notice, LDateTime now);
void MarkPushNotificationRemindLater(const LPushNotificationData& notice, LDateTime now);

} // namespace tolvane
