/*
 * Checks how commands and events reach a window when they are posted, sent directly or sent from
 * another thread, and what becomes of them when the window closes, is destroyed or is deleted
 * meanwhile. Posted commands wait in a queue for a running loop, whereas a sent one is handled
 * before the call returns. Several tests leave a command queued on purpose and then run a loop, so
 * that a wrong delivery would show.
 */
#include "gui/core/toolkit.h"
#include "tests/gui/support/driver.h"

#include <gmock/gmock.h>

#include <numeric>
#include <thread>

namespace tolvane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int kButton = 100;

TEST(Commands, FromAWorkerArriveInOrderInsideAModalLoopAndNotAfterIt)
{
    struct Dialog : LDialogWindow {
        void OnWindowReady() override
        {
            worker = std::thread([this] {
                for (int number = 0; number < 1500; ++number)
                    PostCommandToSelf(kButton, number);
            });
        }
        void OnCommand(int command, intptr_t extra) override
        {
            if (command == kButton)
                arrived.push_back(extra);
            // The worker posts 1500 commands but the dialog ends at the 1000th, which leaves up to
            // 500 that must not be delivered.
            if (arrived.size() == 1000)
                return EndDialog(kCommandOk);
            LDialogWindow::OnCommand(command, extra);
        }
        std::thread worker;
        std::vector<intptr_t> arrived;
    } dialog;

    EXPECT_TRUE(dialog.DoModalWithSize(nullptr, 100, 50));
    // Joining before pumping makes sure that every command has been posted, so a late one would
    // still be added to the list and spoil the comparison with 0 to 999.
    dialog.worker.join();
    PumpPendingEvents();

    std::vector<intptr_t> expected(1000);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(dialog.arrived, expected);
}

TEST(Commands, PostedToADestroyedWindowDoNotReachItsSuccessor)
{
    TestWindow window;
    // Still queued when the window is destroyed. The same object then gets a new window, which
    // must see only command 2.
    window.PostCommandToSelf(1);
    window.DestroyWindow();
    window.CreateDialogWindow(100, 100);
    window.PostCommandToSelf(2);
    EXPECT_THAT(window.TakeCommands(), ElementsAre(2));
}

TEST(Commands, UpdateControlsFollowsOnlyWhileTheWindowShows)
{
    TestWindow window;
    EXPECT_FALSE(window.SendCommandToSelf(kNoCommand));
    EXPECT_TRUE(window.SendCommandToSelf(1));
    EXPECT_EQ(window.updates, 2);

    window.Show(false);
    const int before = window.updates;
    window.SendCommandToSelf(2);
    window.Show(true);
    // Closes the window while command 3 is being handled, so no update follows it, and command 4
    // is refused and not recorded.
    window.onCommand = [&](int) { window.Close(); };
    window.SendCommandToSelf(3);
    EXPECT_FALSE(window.SendCommandToSelf(4));
    EXPECT_EQ(window.updates, before);
    EXPECT_THAT(window.TakeCommands(), ElementsAre(1, 2, 3));
}

// The sanitizers are the judges here.
TEST(Commands, AWindowMayBeDeletedInItsOwnHandlerEvenUnderANestedLoop)
{
    auto window = std::make_unique<TestWindow>();
    window->AddPushButton(kButton, "Go", 10, 10, 100, 24);
    window->onCommand = [&](int) {
        window->PostCommandToSelf(1);
        // The running handler belongs to the window that is destroyed here, so the lines below use
        // only their own locals. Command 1 is still queued for the dead window when the nested
        // loop starts.
        window.reset();

        LDialogWindow nested;
        nested.CreateDialogWindow(100, 100);
        nested.PostCommandToSelf(kCommandOk);
        EXPECT_TRUE(nested.DoModal(nullptr, Placement::CenterOnScreen));
    };
    Driver(*window).Click(kButton);
    PumpPendingEvents();
    EXPECT_FALSE(window);
}

TEST(Commands, ADialogMayDeleteItselfInTheMiddleOfItsRun)
{
    struct Dialog : LDialogWindow {
        bool OnOK() override
        {
            // OnOK still returns true, but the run reports false because its dialog no longer
            // exists. The object is made with new and has no other owner.
            delete this;
            return true;
        }
        void OnWindowReady() override { PostCommandToSelf(kCommandOk); }
    };
    EXPECT_FALSE((new Dialog)->DoModalWithSize(nullptr, 50, 50));
}

TEST(Events, AWorkerWaitsUntilTheMainThreadHasHandledItsEvent)
{
    struct Handler : LInterWinMessageHandler {
        void OnMessage(int event, int64_t data1, int64_t data2) override
        {
            thread = std::this_thread::get_id();
            sum = event + data1 + data2;
        }
        std::thread::id thread;
        int64_t sum = 0;
    } handler;
    TestWindow window;
    EXPECT_FALSE(window.SendEvent(1));
    handler.Register(window);

    std::atomic<int64_t> seenByWorker = -1;
    std::thread worker([&] {
        window.SendEvent(1, 20, 300);
        seenByWorker = handler.sum;
    });
    // Has to come before the join: the worker is blocked until this thread handles its event, so
    // joining first would wait forever. The start value -1 tells "not yet" from the result 1 + 20
    // + 300 = 321.
    EXPECT_TRUE(Eventually([&] { return seenByWorker >= 0; }));
    worker.join();
    EXPECT_EQ(seenByWorker, 321);
    EXPECT_EQ(handler.thread, std::this_thread::get_id());

    handler.Unregister();
    EXPECT_FALSE(window.SendEvent(1));
    EXPECT_THAT(window.TakeCommands(), IsEmpty());
}

} // namespace
} // namespace tolvane
