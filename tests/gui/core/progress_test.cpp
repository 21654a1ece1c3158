/*
 * Exercises the progress windows, the modal bookkeeping and the remaining-time text inside the
 * test's own process. A Script holds steps that run once their condition is true, so a test can
 * act on a window while RunModal has not yet returned. The time estimate needs no window, since
 * its clock is a number passed in.
 */
#include "base/main_loop.h"
#include "gui/core/main_menu.h"
#include "gui/core/progress_window.h"
#include "tests/gui/support/driver.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>

#include <thread>

namespace tolvane {
namespace {

using testing::HasSubstr;

TEST(ProgressWindow, StaysLiveUnderABusyJobAndCancelsOnlyWhenConfirmed)
{
    TestWindow parent;
    LTimedProgressWindow progress("Burning", "The disc will be lost.");
    Script script;
    bool started = false;
    // The job sets started after its status text, so the text is there to be read when this step
    // runs. The close box and Escape must leave the job uncancelled; the Cancel click after them
    // gets through and disables its button.
    script.When([&] { return started; },
                [&] {
                    Driver user(progress.GetWindow());
                    EXPECT_THAT(user.VisibleText(), HasSubstr("<b>a&b"));
                    user.ClickCloseBox();
                    user.PressKey(kKeyEscape);
                    EXPECT_FALSE(progress.IsCancelled());
                    user.Click(kCommandCancel);
                    EXPECT_FALSE(user.Window().IsControlEnabled(kCommandCancel));
                });
    // The question covers the window's width, so that nothing of the job shows beside it.
    const auto question = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    script.When([&] { return question() && question()->isVisible(); },
                [&] { EXPECT_GE(question()->width(), progress.GetWindow().GetView()->window()->width()); });
    script.AnswerMessageBox("will be lost", "Continue");
    script.AnswerMessageBox("will be lost", "Abort Anyway");

    const TaskResult result = progress.RunModal(&parent, [&](LTaskContext& task) {
        task.SetStatusText("<b>a&b");
        started = true;
        // Nothing but a cancel ends this loop, so a window that stopped answering would hang the
        // test here.
        while (!task.IsCancelled()) {
        }
        return TaskResult::Cancelled;
    });
    EXPECT_EQ(result, TaskResult::Cancelled);
    EXPECT_FALSE(progress.GetWindow().IsWindow());
    EXPECT_TRUE(IsMainMenuEnabled());
}

TEST(ProgressWindow, AWaitSleepsUntilItsSignalItsTimeOrACancel)
{
    LProgressWindow progress("Waiting");
    ASSERT_TRUE(progress.Show(nullptr));
    LSignalObject signal;

    // A loop that spins or polls would turn hundreds of times.
    int turns = 0;
    // Declared after turns and so destroyed before it, which ends the connection while the counter
    // still exists.
    const QObject scope;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &scope,
                     [&] { ++turns; });
    EXPECT_EQ(progress.WaitForSignal(signal, 1000), WaitResult::TimedOut);
    EXPECT_LT(turns, 20);

    std::thread worker;
    // The posted call waits for the main loop, which turns inside WaitForSignal, so the signal is
    // set during the wait and not before it.
    PostToMainThread([&] { worker = std::thread([&] { signal.Set(); }); });
    EXPECT_EQ(progress.WaitForSignal(signal), WaitResult::Ready);
    worker.join();

    signal.Reset();
    StartMainLoopTimer(20, [&] { progress.GetWindow().SendCommandToSelf(kCommandCancel); });
    EXPECT_EQ(progress.WaitForSignal(signal), WaitResult::Stopped);
    EXPECT_TRUE(progress.WaitForStop());
}

TEST(ProgressWindow, TheSimpleOneClosesAtOnce)
{
    LSimpleProgressWindow progress("Reading");
    ASSERT_TRUE(progress.Show(nullptr));
    Driver(progress.GetWindow()).Click(kCommandCancel);
    EXPECT_FALSE(progress.GetWindow().IsWindow());
    progress.SetProgress(0.5);
    EXPECT_TRUE(progress.IsCancelled());
}

TEST(ModalSession, EndUndoesOnlyItsOwnBegin)
{
    TestWindow window;
    LModalSessionWait outer(window), inner(window), unused(window);
    outer.Begin();
    inner.Begin();
    // unused was not begun, and inner ends twice. If either extra End counted, the window would be
    // freed while outer still holds it.
    unused.End();
    inner.End();
    inner.End();
    EXPECT_TRUE(window.IsModal() && !IsMainMenuEnabled() && !outer.IsCancelled());
    outer.End();
    EXPECT_TRUE(!window.IsModal() && IsMainMenuEnabled());
}

TEST(TimeEstimate, IsShownEverySixthUpdateAndIgnoresSmallRises)
{
    int64_t now = int64_t{1} << 40; // far beyond 32 bits
    TimeEstimate estimate(now);
    const auto sixSeconds = [&](double fraction) {
        for (int step = 5; step > 0; --step) {
            EXPECT_FALSE(estimate.Update(fraction - step * 1e-4, now += 1000));
            EXPECT_FALSE(estimate.Update(fraction, now + 99));
        }
        return estimate.Update(fraction, now += 1000).value_or("");
    };
    // At 6 s, 0.0625 done leaves 6 * 0.9375 / 0.0625 = 90 s. At 12 s, 0.11 gives 97 s, too small a
    // rise to show, so 90 stays. At 18 s, 0.125 gives 126 s, which is shown; at 24 s, 0.5 gives 24
    // s.
    EXPECT_EQ(sixSeconds(0.0625), "6% Complete, Estimated Time Remaining: 00:01:30");
    EXPECT_EQ(sixSeconds(0.11), "11% Complete, Estimated Time Remaining: 00:01:30");
    EXPECT_EQ(sixSeconds(0.125), "12% Complete, Estimated Time Remaining: 00:02:06");
    EXPECT_EQ(sixSeconds(0.5), "50% Complete, Estimated Time Remaining: 00:00:24");
}

} // namespace
} // namespace tolvane
