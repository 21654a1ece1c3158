/*
 * Checks notices at three depths: the parsed list, the decision whether one is due, and a client
 * that fetches the list from a local server and shows it in an info bar. The clock is handed in,
 * so days pass without waiting.
 */
#include "app/services/push_notification_client.h"
#include "app/startup/info_bar.h"
#include "services/installer/versions.h"
#include "services/usage/install_record.h"
#include "tests/gui/support/driver.h"
#include "tests/support/fake_program.h"
#include "tests/support/web_server.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using namespace test;
using Action = LPushNotificationData::Action;

const std::string kListPath = "/components/notifications/tolvane.txt";
const LDateTime kNoon = MakeTime(2030, 6, 15, 12);
constexpr int64_t kHour = 3600;

TEST(Notices, AreDueOnlyWhereAllTheirLimitsHold)
{
    const int kernel = GetSystemVersionNumber();
    // The limits are built around the running kernel's own number, so the rows hold on any
    // machine: for 605 they ask for 605 to 605, at least 606 and at most 604.
    const std::string thisKernel = FormatString("os=linux&osmin=%d&osmax=%d", kernel, kernel);
    const std::string newer = FormatString("os=linux&osmin=%d", kernel + 1);
    const std::string older = FormatString("os=linux&osmax=%d", kernel - 1);
    // Limits are inclusive: at noon on 15 June a datemax of that day still holds. An unknown name
    // such as novel does no harm until vital lists it; then the notice is not due.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"os=mac&osmin=100&appmin=1500&appmax=1500&svnmin=150000&svnmax=150000", true},
        {"os=win", false},
        {"osmax=100", false},
        // Versions of the other system, which this one is later than.
        {"os=mac&osmin=1013", true},
        {"osmax=1015", false},
        {thisKernel, true},
        {newer, false},
        {older, false},
        {"appmin=1501", false},
        {"svnmax=149999", false},
        {"datemin=30-06-15&datemax=2030-06-15", true},
        {"datemin=2030-06-16", false},
        {"datemax=2030-06-14", false},
        {"novel=1&vital=body,id", true},
        {"novel=1&vital=body,novel", false},
    };
    for (const auto& [limits, due] : cases) {
        // A notice that the parser drops counts as not due, and testing for that first keeps
        // notices[0] valid.
        const auto notices = ParsePushNotifications("id=1&body=Hello&" + limits);
        EXPECT_EQ(!notices.empty() && IsPushNotificationDue(notices[0], kNoon), due) << limits;
    }
}

TEST(Notices, CanNameNothingButAWebPageOrAProgram)
{
    // The first id decodes to a path, so its line is dropped. An install button's data is decoded
    // twice: comp%3Dx%26key%3DAmbrite becomes comp=x&key=Ambrite, whose key is the target. An
    // empty line ends the list; a \n\r ending does not.
    const auto notices = ParsePushNotifications(
        "id=..%2FServers&body=x\r\n"
        "id=1&body=a+b&btn1act=webpage&btn1data=file:///etc/passwd&btn2act=install&btn2data=key%3D/bin/sh\n\r"
        "id=2&body=x&btn1act=webpage&btn1data=https://a.test/&btn2act=install&btn2data=comp%3Dx%26key%3DAmbrite\n"
        "\n"
        "id=3&body=never read\n");

    ASSERT_EQ(notices.size(), 2U);
    EXPECT_EQ(notices[0].body, "a b");
    EXPECT_EQ(notices[0].buttons[0].action, Action::Unknown);
    EXPECT_EQ(notices[0].buttons[1].action, Action::Unknown);
    EXPECT_EQ(notices[1].buttons[0].target, "https://a.test/");
    EXPECT_EQ(notices[1].buttons[1].target, "Ambrite");
}

TEST(Notices, AppearWaitAndExpireByTheClock)
{
    WebServer server;
    SetSetting("Servers", "Components", server.Host());
    kRuns.Set(2);
    server.Serve(kListPath, {.body = "id=a&body=First&btn1act=later&btn1label=Later"
                                     "&btn2act=webpage&btn2label=Open&btn2data=https://a.test/\n"
                                     "id=b&body=Second&datemax=2030-06-16\n"
                                     "id=c&body=Third"});
    const FakeProgram browser("xdg-open");
    TestWindow window(1000, 200);
    LInfoBar bar;
    bar.Create(window);

    // One run of the program at that time. Returns the text of the notice, after a click on the bar's nth element.
    const auto runAt = [&](LDateTime now, std::optional<int> click) {
        LPushNotificationClient client(bar, {0, 1, [now] { return now; }});
        window.onCommand = [&](int command) { client.OnCommand(command); };
        client.Start();
        EXPECT_TRUE(Eventually([&] { return bar.IsShown(); }));
        bar.Layout(1000, 200);
        if (click)
            Driver(window).Click(kInfoBarId, bar.GetClickAreas().at(*click).Moved(3, 3).TopLeft());
        bar.Close();
        // The handler refers to the client, which is destroyed when this lambda returns.
        window.onCommand = nullptr;
        return bar.GetText();
    };

    // First is put off for twelve hours, so Second shows at eleven and First is back at twelve.
    // Once its page has been opened it is finished. Second still shows on the 16th, its last day,
    // and has expired by the 21st.
    EXPECT_EQ(runAt(kNoon, 0), "First");
    EXPECT_EQ(runAt(kNoon + 11 * kHour, {}), "Second");
    EXPECT_EQ(runAt(kNoon + 12 * kHour, 1), "First");
    EXPECT_THAT(browser.WaitForCalls(1), testing::ElementsAre("https://a.test/"));
    EXPECT_EQ(runAt(kNoon + 13 * kHour, {}), "Second");
    EXPECT_EQ(runAt(kNoon + 6 * kSecondsPerDay, 0), "Third");
    EXPECT_EQ(server.Requests().size(), 1U);

    server.Serve(kListPath, {.body = "id=c&body=Third\nid=d&body=Fourth"});
    // Fourth is only in the new list, so the list has been fetched again by now. Third was
    // dismissed and is passed over.
    EXPECT_EQ(runAt(kNoon + 8 * kSecondsPerDay, {}), "Fourth");
}

TEST(Notices, WaitUntilTheBarIsFree)
{
    WebServer server;
    SetSetting("Servers", "Components", server.Host());
    kRuns.Set(2);
    server.Serve(kListPath, {.body = "id=a&body=Notice"});
    TestWindow window;
    LInfoBar bar;
    bar.Create(window);
    bar.Show("Busy", {});

    int looks = 0;
    // Counting reads of the clock shows that the client kept looking while the bar was busy, so
    // the unchanged text is not just a client that never ran.
    LPushNotificationClient client(bar, {0, 1, [&] { return ++looks, kNoon; }});
    client.Start();
    ASSERT_TRUE(Eventually([&] { return looks > 3; }));
    EXPECT_EQ(bar.GetText(), "Busy");
    bar.Close();
    EXPECT_TRUE(Eventually([&] { return bar.GetText() == "Notice"; }));
}

} // namespace
} // namespace tolvane
