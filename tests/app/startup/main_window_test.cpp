#include "app/mainwindow/command_ids.h"
#include "app/startup/hand_over_wire.h"
#include "app/startup/main_window.h"
#include "app/startup/single_instance.h"
#include "app/startup/startup_settings.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/interruption.h"
#include "base/local_socket.h"
#include "base/product.h"
#include "platform/desktop_entry.h"
#include "services/crash/run_marker.h"
#include "services/suite/command_block.h"
#include "services/usage/install_record.h"
#include "tests/gui/support/driver.h"
#include "tests/support/fake_program.h"

#include <gmock/gmock.h>

#include <csignal>
#include <future>
#include <random>
#include <thread>

#include <sys/socket.h>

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

// A launch's signal takes its line back while the line runs, and while the end of the program that it asked for
// waits; the launch is told whether it did, so that it can say what became of its line. One that comes once the line
// has run changes nothing, nor does one that comes as the line's jobs have done their work.
TEST(SingleInstances, TellALaunchWhetherItsSignalTookItsLineBack)
{
    SingleInstance first;
    ASSERT_EQ(first.Claim({}), SingleInstance::Outcome::First);
    std::optional<LaunchReply> held;
    first.SetReceiver([&](const LStringList&, LaunchReply reply) { held = std::move(reply); });

    enum class Signalled { WhileRunning, AsItsJobsEnd, AfterTheLine, WhileTheEndWaits };
    for (const Signalled when :
         {Signalled::WhileRunning, Signalled::AsItsJobsEnd, Signalled::AfterTheLine, Signalled::WhileTheEndWaits}) {
        SCOPED_TRACE(int(when));
        // A launch of this version, by hand: it hands its line over, learns that it was taken, and is interrupted.
        LSilentTaskContext task;
        const Descriptor socket = ConnectPipe(kProductName);
        ASSERT_EQ(
            SendAll(task, socket.Get(), EncodeHandOver({std::string(kProductId), "-clear"}, "/")->bytes, kWaitForever),
            TaskResult::Done);
        uint32_t taken = 0;
        ASSERT_EQ(ReceiveAll(task, socket.Get(), WritableBytesOf(std::span(&taken, 1)), kWaitForever),
                  TaskResult::Done);
        EXPECT_EQ(taken, kLineTaken);
        ASSERT_TRUE(Eventually([&] { return held.has_value(); }));
        ASSERT_TRUE(held->Begin());
        if (when == Signalled::AfterTheLine || when == Signalled::WhileTheEndWaits) {
            EXPECT_FALSE(held->Finish());
        }
        if (when == Signalled::WhileTheEndWaits)
            held->HoldEnd();

        const int32_t interrupted[] = {int32_t(kLaunchInterrupted), SIGTERM};
        ASSERT_EQ(SendAll(task, socket.Get(), BytesOf(std::span<const int32_t>(interrupted)), kWaitForever),
                  TaskResult::Done);
        if (when == Signalled::AfterTheLine) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // for the instance to read it
            EXPECT_EQ(held->GetTakenBack(), 0);
        } else {
            ASSERT_TRUE(Eventually([&] { return held->GetTakenBack() == SIGTERM; }));
            EXPECT_TRUE(IsJobInterrupted()); // the questions that the line waits on are ended
        }
        if (when == Signalled::WhileRunning) {
            EXPECT_TRUE(held->Finish());
            EXPECT_FALSE(IsJobInterrupted()); // the line's undoing is not cut short
        } else if (when == Signalled::AsItsJobsEnd) {
            EXPECT_FALSE(held->Finish(true));
            EXPECT_FALSE(IsJobInterrupted());
        }

        held->Send({.status = 0});
        int32_t status = -1;
        ASSERT_EQ(ReceiveAll(task, socket.Get(), WritableBytesOf(std::span(&status, 1)), kWaitForever),
                  TaskResult::Done);
        const std::optional<HandOverReply> reply = ReceiveReplyAfterStatus(task, socket.Get(), status);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->takenBack, when == Signalled::WhileRunning || when == Signalled::WhileTheEndWaits);
        EXPECT_FALSE(IsJobInterrupted());
        held.reset();
    }
}

// What a peer sends that says that the whole line follows, and how long it is.
LByteBuffer Announcement(uint32_t length)
{
    LByteBuffer bytes = *EncodeCommandBlock({std::string(kProductId)});
    constexpr std::string_view kMark = "Tolvane: the whole line follows";
    std::ranges::copy(kMark, bytes.end() - kCommandBlockFieldSize);
    const ByteSpan lengthBytes = BytesOf(std::span<const uint32_t>(&length, 1));
    bytes.insert(bytes.end(), lengthBytes.begin(), lengthBytes.end());
    return bytes;
}

long PeakKilobytes()
{
    const std::optional<std::string> status = ReadTextFileUtf8("/proc/self/status");
    const size_t at = status ? status->find("VmHWM:") : std::string::npos;
    return at == std::string::npos ? 0 : std::strtol(status->c_str() + at + 6, nullptr, 10);
}

// Many peers at once: idle ones that announce the longest line and send nothing, slow ones, ones that send garbage,
// and ones that send whole lines of garbage paths. The instance holds only what has come, within its budget, and the
// launches among them get their lines through whole.
TEST(SingleInstances, HostilePeersNeitherEndTheInstanceNorKeepLaunchesOut)
{
    using enum SingleInstance::Outcome;
    constexpr uint32_t kLongest = 1 << 24;
    const long peakBefore = PeakKilobytes();
    SingleInstance first;
    ASSERT_EQ(first.Claim({}), First);
    std::atomic<int> carriedOut = 0;
    first.SetReceiver([&](const LStringList& line, LaunchReply reply) {
        carriedOut += reply.Begin();
        reply.Send({.status = 0, .text = FormatString("%zu", line.size())});
    });

    const auto connect = [] {
        Descriptor peer;
        for (const Deadline deadline(30'000); !peer && !deadline.HasPassed(); std::this_thread::yield())
            peer = ConnectPipe(kProductName);
        return peer;
    };
    // Until the instance hangs up, and what it said.
    const auto answer = [](const Descriptor& peer) {
        std::string text;
        LSilentTaskContext task;
        for (char byte = 0;
             ReceiveAll(task, peer.Get(), WritableBytesOf(std::span(&byte, 1)), 30'000) == TaskResult::Done;)
            text += byte;
        return text;
    };
    std::string garbagePaths = std::string("/") + '\0' + std::string(kProductId) + '\0';
    while (garbagePaths.size() < kLongest - 300)
        garbagePaths += "/nonexistent/" + std::string(180, 'g') + '\0';
    garbagePaths += '\0';

    std::vector<Descriptor> idle;
    for (int index = 0; index < 40; ++index) {
        if (Descriptor peer = ConnectPipe(kProductName)) {
            LSilentTaskContext task;
            std::ignore = SendAll(task, peer.Get(), Announcement(kLongest), 1000);
            idle.push_back(std::move(peer));
        }
    }
    std::vector<std::future<std::string>> peers;
    for (int index = 0; index < 4; ++index) {
        peers.push_back(std::async(std::launch::async, [&] { // a whole line of garbage paths
            const Descriptor peer = connect();
            LByteBuffer bytes = Announcement(uint32_t(garbagePaths.size()));
            bytes.insert(bytes.end(), garbagePaths.begin(), garbagePaths.end());
            LSilentTaskContext task;
            std::ignore = SendAll(task, peer.Get(), bytes, 30'000);
            return answer(peer);
        }));
        peers.push_back(std::async(std::launch::async, [&, index] { // random bytes
            std::minstd_rand random(uint32_t(index + 1));
            LByteBuffer bytes(kCommandBlockSize * 3);
            std::ranges::generate(bytes, [&] { return uint8_t(random()); });
            const Descriptor peer = connect();
            LSilentTaskContext task;
            std::ignore = SendAll(task, peer.Get(), bytes, 30'000);
            shutdown(peer.Get(), SHUT_WR);
            return answer(peer);
        }));
        peers.push_back(std::async(std::launch::async, [&] { // a real line, a few bytes at a time
            const std::string text = std::string("/") + '\0' + std::string(kProductId) + '\0' + "-clear" + '\0';
            LByteBuffer bytes = Announcement(uint32_t(text.size()));
            bytes.insert(bytes.end(), text.begin(), text.end());
            const Descriptor peer = connect();
            LSilentTaskContext task;
            for (size_t done = 0; done < bytes.size(); done += 7, std::this_thread::yield())
                std::ignore =
                    SendAll(task, peer.Get(),
                            ByteSpan(bytes).subspan(done).first(std::min<size_t>(7, bytes.size() - done)), 30'000);
            return answer(peer);
        }));
    }
    // Launches as they are: each gets its answer once the idle ones have been dropped.
    std::vector<decltype(HandOver({}))> launches;
    for (int index = 0; index < 4; ++index)
        launches.push_back(HandOver({"-file", FormatString("%d", index)}));

    // The lines reach the receiver through the main loop.
    const auto ready = [](auto& future) {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    ASSERT_TRUE(Eventually([&] { return std::ranges::all_of(peers, ready) && std::ranges::all_of(launches, ready); }));
    for (size_t index = 0; index < peers.size(); ++index) {
        const std::string said = peers[index].get();
        if (index % 3 == 0) {
            EXPECT_THAT(said, testing::AnyOf(HasSubstr("too many command lines at once"), HasSubstr("arguments")));
        } else if (index % 3 == 2) {
            EXPECT_THAT(said, HasSubstr("Ttak")); // taken, in the host's byte order
        }
    }
    for (auto& launch : launches) {
        const auto [outcome, reply] = launch.get();
        EXPECT_EQ(outcome, HandedOver);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->text, "2");
    }
    EXPECT_GE(carriedOut, 4);
    // Far below what the peers announced: 44 lines of 16 MB. A sanitizer's quarantine holds what was freed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr long kMostGrowthKb = 1'000'000;
#else
    constexpr long kMostGrowthKb = 400'000;
#endif
    EXPECT_LT(PeakKilobytes() - peakBefore, kMostGrowthKb);
}

} // namespace
} // namespace tolvane
