#include "app/mainwindow/command_ids.h"
#include "app/startup/main_window.h"
#include "app/startup/single_instance.h"
#include "app/startup/startup_settings.h"
#include "base/file_system.h"
#include "base/product.h"
#include "platform/desktop_entry.h"
#include "services/crash/run_marker.h"
#include "services/suite/command_block.h"
#include "services/usage/install_record.h"
#include "tests/gui/support/driver.h"
#include "tests/support/fake_program.h"

#include <gmock/gmock.h>

#include <future>

namespace tolvane {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

class Frame : public LMainWindow {
public:
    void OnInit() override { BuildMenuBar({}, {}); }
    void OnWindowReady() override { ready = true; }
    bool OnCancel() override { return ++questions, mayClose; }
    void OnCommand(int command, intptr_t extra) override
    {
        lastCommand = command;
        LMainWindow::OnCommand(command, extra);
    }

    void Open(LStringList arguments = {}, bool hidden = false)
    {
        ShowAtStartup(std::move(arguments), hidden);
        ASSERT_TRUE(Eventually([this] { return ready; }));
    }

    std::vector<LStringList> lines;
    bool ready = false;
    bool mayClose = true;
    int questions = 0;
    int lastCommand = 0;

private:
    void HandleCommandLine(const LStringList& arguments, LaunchReply) override { lines.push_back(arguments); }
    void RunOptionsDialog() override {}
};

TEST(MainFrame, PassesOnItsOwnCommandLineWholeAndThoseOfOthersWithoutStartUpSwitches)
{
    const FakeProgram systemctl("systemctl");
    const LStringList own{"-file", std::string(1000, 'x')};
    Frame frame;
    frame.Open(own);
    for (const LStringList& line : {LStringList{"-version", "a"},
                                    {"-testapi"},
                                    {"-scheduled_launch", "-surveysched"},
                                    {"-installer", "-username", "me", "b"}})
        frame.ProcessCommandLine(line);

    EXPECT_THAT(frame.lines, ElementsAre(own, LStringList{"b"}));
    EXPECT_THAT(systemctl.Calls(), testing::Contains(HasSubstr("LikeSurvey")));
}

TEST(MainFrame, WithoutShowingAtStartupAppearsAfterItAndAnotherLaunchLeavesItBehind)
{
    kMainWindowShownAtStartupSetting.Set("0");
    Frame frame;
    frame.Open();
    EXPECT_FALSE(frame.IsShowing());
    frame.ShowAfterStartup();
    frame.Show(false);
    frame.ProcessCommandLine({});
    EXPECT_FALSE(frame.IsShowing());

    kMainWindowShownAtStartupSetting.Set("1");
    frame.ProcessCommandLine({});
    EXPECT_TRUE(frame.IsShowing());
}

TEST(MainFrame, AsksOnceBeforeQuittingAndKeepsItsPlace)
{
    Frame frame;
    frame.Open();
    frame.SetSize(1100, 600);
    frame.mayClose = false;
    frame.SendCommandToSelf(kCommandCancel);
    frame.SendCommandToSelf(kCommandOk);
    EXPECT_TRUE(frame.IsWindow());
    EXPECT_TRUE(FileExists(GetRunMarkerPath()));

    frame.mayClose = true;
    Driver(frame).ChooseMenuItem({"Tolvane", "Quit Tolvane"});
    EXPECT_TRUE(Eventually(IsAppClosingSignalled));
    EXPECT_EQ(frame.questions, 2);
    EXPECT_FALSE(FileExists(GetRunMarkerPath()));
    EXPECT_EQ(kRuns.Get(), 1);
    EXPECT_EQ(GetSettingInt("MainWindow", "Width"), 1100);
}

TEST(MainFrame, RefusesToQuitUnderADialogButClosingCancelsIt)
{
    Frame frame;
    frame.Open();
    Script script;
    script.InDialog("About", [&](Driver&) {
        EXPECT_FALSE(frame.RequestQuit());
        frame.Close();
        EXPECT_TRUE(frame.IsWindow());
    });
    frame.SendCommandToSelf(kCommandAbout);
    EXPECT_TRUE(Eventually(IsAppClosingSignalled));
}

TEST(MainFrame, TheWindowMenuMinimisesAndBringsTheWindowBack)
{
    Frame frame;
    frame.Open();
    Driver(frame).ChooseMenuItem({"Window", "Minimize All"});
    ASSERT_TRUE(Eventually([&] { return frame.IsMinimized(); }));
    frame.SendCommandToSelf(kCommandArrangeInFront); // what its menu item sends
    EXPECT_TRUE(Eventually([&] { return !frame.IsMinimized(); }));
}

TEST(MainFrame, OffersOnlyWhatLeadsSomewhere)
{
    for (const bool withHosts : {false, true}) {
        for (const char* key : {"WebSite", "Components", "Facebook", "Twitter", "LinkedIn"})
            SetSetting("Servers", key, withHosts ? "host.test" : "");
        Frame frame;
        frame.Open();
        for (const int command : {kCommandHomePage, kCommandMakerOnTwitter, kCommandCheckForUpdates})
            EXPECT_EQ(frame.IsMenuItemEnabled(command), withHosts);
        EXPECT_TRUE(frame.IsMenuItemEnabled(kCommandHelpContents));
        EXPECT_EQ(frame.GetToolBar().AreShareIconsShown(), withHosts);
    }
}

TEST(MainFrame, ALogoutPutsTheThanksPageOffUntilTheNextStart)
{
    SetSetting("Servers", "WebSite", "site.test");
    const FakeProgram browser("xdg-open");
    const FakeProgram systemctl("systemctl");
    Frame first;
    first.Open();
    EXPECT_TRUE(first.RequestQuitForSessionEnd());
    EXPECT_TRUE(IsLaunchAtLoginInstalled());
    EXPECT_FALSE(SettingExists("Settings", "Thanks"));

    Frame second;
    second.Open();
    EXPECT_THAT(browser.WaitForCalls(1), ElementsAre(HasSubstr("/thanks.html")));
    EXPECT_FALSE(IsLaunchAtLoginInstalled());
}

TEST(MainFrame, SuggestsAProgramThatCanBeStartedAtEverLongerIntervals)
{
    const FakeProgram quavern("Quavern");
    Frame frame;
    frame.Open();
    LInfoBar& bar = frame.GetInfoBar();
    Driver user(frame);

    std::vector<int> shownAt;
    for (int use = 1; use <= 25; ++use) {
        frame.ShowSuggestion(Suggestion::VideoEditor); // not installed
        frame.ShowSuggestion(Suggestion::AudioConverter);
        if (!bar.IsShown())
            continue;
        shownAt.push_back(use);
        const auto pointIn = [&](int area) { return bar.GetClickAreas()[area].Moved(3, 3).TopLeft(); };
        user.Drag(kInfoBarId, pointIn(0), pointIn(1));
        EXPECT_TRUE(bar.IsShown());
        user.Click(kInfoBarId, pointIn(0));
        EXPECT_EQ(frame.lastCommand, kCommandRunQuavern);
    }
    EXPECT_THAT(shownAt, ElementsAre(5, 10, 20));
}

std::future<std::pair<SingleInstance::Outcome, std::optional<HandOverReply>>> HandOver(LStringList line)
{
    return std::async(std::launch::async, [line = std::move(line)] {
        SingleInstance second;
        const SingleInstance::Outcome outcome = second.Claim(line);
        return std::pair(outcome, second.GetReply());
    });
}

TEST(SingleInstances, TheFirstReceivesWholeLinesAndNothingThatIsDamaged)
{
    using enum SingleInstance::Outcome;
    SingleInstance first;
    ASSERT_EQ(first.Claim({}), First);

    // Past what the block holds. The sender waits for the outcome of its line.
    const LStringList longArgument = {"-file", std::string(5000, 'x')};
    const LStringList manyArguments(300, "-clear");
    std::vector<decltype(HandOver({}))> handOvers;
    handOvers.push_back(HandOver(longArgument));
    handOvers.push_back(HandOver(manyArguments));

    const auto send = [](const LByteBuffer& bytes) {
        LSilentTaskContext task;
        EXPECT_EQ(SendAll(task, ConnectPipe(kProductName).Get(), bytes, kWaitForever), TaskResult::Done);
    };
    send(LByteBuffer(kCommandBlockSize - 1, 1)); // incomplete
    send(LByteBuffer(kCommandBlockSize, 0xFF));  // a negative count
    send(LByteBuffer(kCommandBlockSize, 'x'));   // a huge count, and no terminators

    std::vector<LStringList> lines;
    first.SetReceiver([&](const LStringList& line, LaunchReply reply) {
        lines.push_back(line);
        reply.Send({.status = 3, .text = "carried out"});
    });
    ASSERT_TRUE(Eventually([&] { return lines.size() >= 3; }));
    EXPECT_THAT(lines,
                testing::UnorderedElementsAre(longArgument, manyArguments, LStringList(127, std::string(259, 'x'))));
    for (auto& handOver : handOvers) {
        const auto [outcome, reply] = handOver.get();
        EXPECT_EQ(outcome, HandedOver);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 3);
        EXPECT_EQ(reply->text, "carried out");
    }
}

// An older instance takes the block alone and hangs up; ours says that it has the line before it carries it out.
TEST(SingleInstances, ASenderTellsAnOlderInstanceFromOneThatEndsBeforeItAnswers)
{
    using enum SingleInstance::Outcome;
    const LStringList fits = {"-file", "a"};
    const LStringList tooLong = {"-file", std::string(260, 'x')};
    std::vector<LStringList> blocks;
    {
        LPipeListener older(kProductName, [&](LTaskContext& task, int socket) {
            LByteBuffer block(kCommandBlockSize);
            if (ReceiveAll(task, socket, block, kWaitForever) == TaskResult::Done)
                blocks.push_back(DecodeCommandBlock(block));
        });
        ASSERT_TRUE(older.IsListening());
        EXPECT_EQ(HandOver(fits).get().first, TakenByOlder);
        EXPECT_EQ(HandOver(tooLong).get().first, DoesNotFit);
    }
    // What does not fit leaves the block empty, which an older instance takes for a plain launch.
    EXPECT_THAT(blocks, ElementsAre(LStringList{std::string(kProductId), "-file", "a"}, LStringList{}));

    {
        // The version before answers once the line has run, without saying first that it has it.
        LPipeListener answering(kProductName, [&](LTaskContext& task, int socket) {
            LByteBuffer block(kCommandBlockSize);
            const int32_t header[] = {1, 0, 4}; // the status, the flags and the length of the text
            if (ReceiveAll(task, socket, block, kWaitForever) == TaskResult::Done) {
                SendAll(task, socket, BytesOf(std::span<const int32_t>(header)), kWaitForever);
                SendAll(task, socket, AsBytes("done"), kWaitForever);
            }
        });
        const auto [outcome, reply] = HandOver(fits).get();
        EXPECT_EQ(outcome, HandedOver);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 1);
        EXPECT_EQ(reply->text, "done");
    }

    {
        // One that is ending hangs up before it has read the line: that is no older instance.
        LPipeListener ending(kProductName, [&](LTaskContext&, int) {});
        EXPECT_EQ(HandOver(fits).get().first, EndedMeanwhile);
    }

    SingleInstance first;
    ASSERT_EQ(first.Claim({}), First);
    first.SetReceiver([](const LStringList&, LaunchReply) {}); // it goes without an answer
    auto ended = HandOver(fits);
    ASSERT_TRUE(Eventually([&] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const auto [outcome, reply] = ended.get();
    EXPECT_EQ(outcome, HandedOver);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 1);
    EXPECT_EQ(reply->text, "Tolvane ended before it carried out this command line.");
}

} // namespace
} // namespace tolvane
