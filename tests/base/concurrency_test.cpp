/*
 * Exercises threads, waiting, signals, the main loop, timers, child processes and local sockets
 * against the real system. Several tests change what the whole process shares, such as its
 * descriptor limit, its children or its environment, so they put limits back and reap what they
 * fork. Where a result comes from another thread or process, the test waits for a signal, a byte
 * on a pipe or a condition instead of sleeping for a fixed time.
 */
#include "base/descriptor.h"
#include "base/file_system.h"
#include "base/interruption.h"
#include "base/local_socket.h"
#include "base/notify.h"
#include "base/thread.h"
#include "base/window_timers.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fcntl.h>
#include <numeric>
#include <sys/resource.h>
#include <sys/wait.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;

// The result is read right after Stop, with no Join between, so Stop may return only once the body
// has ended. The second run starts on the same object and ends by its own time limit.
TEST(Thread, AStopEndsItsWaitAndItCanRunAgain)
{
    const LSignalObject never;
    WaitResult result = WaitResult::Ready;
    LThread thread("TEST");
    thread.Start([&](LThread& self) { result = self.WaitForSignal(never); });
    thread.Stop();
    EXPECT_EQ(result, WaitResult::Stopped);

    thread.Start([&](LThread& self) { result = self.WaitForSignal(never, 1); });
    EXPECT_TRUE(thread.FinishedSignal().Wait());
    thread.Join();
    EXPECT_EQ(result, WaitResult::TimedOut);
}

// Holds every descriptor that the process may still open, under a limit lowered for the purpose.
class AllDescriptorsTaken {
public:
    // The first descriptor shows the lowest free number, and the limit is set 16 above it. If that
    // number is 10, the limit becomes 26 and 25 is the last number that can be opened. Without
    // this, filling up to the usual limit could take very many opens. The loop ends at the first
    // open that fails.
    AllDescriptorsTaken()
    {
        constexpr rlim_t kFewMore = 16;
        getrlimit(RLIMIT_NOFILE, &m_limit);
        while (Take()) {
            if (m_taken.size() == 1) {
                const rlimit lowered{std::min(m_limit.rlim_cur, rlim_t(m_taken[0].Get()) + kFewMore), m_limit.rlim_max};
                setrlimit(RLIMIT_NOFILE, &lowered);
            }
        }
    }
    // Only the limit is restored here; the descriptors close afterwards, when m_taken is
    // destroyed.
    ~AllDescriptorsTaken() { setrlimit(RLIMIT_NOFILE, &m_limit); }

private:
    bool Take()
    {
        Descriptor descriptor(open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!descriptor)
            return false;
        m_taken.push_back(std::move(descriptor));
        return true;
    }

    rlimit m_limit{};
    std::vector<Descriptor> m_taken;
};

TEST(Thread, WithoutDescriptorsForItsSignalsStartsNothingAndSaysWhy)
{
    // The thread must be constructed while no descriptor is free and yet outlive that block, hence
    // the optional.
    std::optional<LThread> thread;
    bool ran = false;
    // UBSan checks an object's type through a pipe the first time it meets the type, so let it meet this one while
    // there are descriptors.
    LThread("WARM").Join();
    {
        const AllDescriptorsTaken taken;
        thread.emplace("TEST");
        EXPECT_FALSE(thread->Start([&](LThread&) { ran = true; }));
        EXPECT_EQ(thread->GetStartFailure(), "cannot start a thread: Too many open files");
        thread->Join();
    }
    EXPECT_FALSE(ran);
    // The same object starts once descriptors are free again, and its earlier failure text is
    // cleared.
    ASSERT_TRUE(thread->Start([&](LThread&) { ran = true; }));
    EXPECT_TRUE(thread->FinishedSignal().Wait());
    thread->Join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(thread->GetStartFailure(), "");
}

// poll() takes no more entries than the process may open descriptors; a wait takes them all the same, whatever the
// limit has been lowered to meanwhile.
TEST(PollSet, WaitsOnMoreDescriptorsThanTheProcessMayOpen)
{
    const LSignalObject never;
    int ends[2] = {};
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const Descriptor reading(ends[0]), writing(ends[1]);
    // With the descriptor given here the set holds three entries, and the quiet one two, both
    // above the limit of 1 set below.
    LPollSet set(never.GetDescriptor());
    set.Add(reading.Get());
    // The write end of an empty pipe is ready at once, so the endless wait returns, while the read
    // end stays quiet.
    set.Add(writing.Get(), POLLOUT);
    LPollSet quiet(never.GetDescriptor());
    quiet.Add(reading.Get());

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit lowered{1, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const bool ready = set.Wait(kWaitForever);
    const bool quietReady = quiet.Wait(1);
    // The limit goes back before any expectation can fail and leave the test.
    setrlimit(RLIMIT_NOFILE, &limit);

    EXPECT_TRUE(ready);
    EXPECT_TRUE(set.IsReady(writing.Get()));
    EXPECT_FALSE(set.IsReady(reading.Get()));
    EXPECT_FALSE(set.IsReady(never.GetDescriptor()));
    EXPECT_FALSE(quietReady);
}

// Whatever the program is doing, such a signal ends it at last, and by that signal.
TEST(Interruption, EndsAProcessThatDoesNotLookForIt)
{
    int ready[2] = {};
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        CatchInterruptions();
        // The byte tells the parent that the handlers are in place; a SIGTERM sent earlier would
        // end the child without testing them.
        if (write(ready[1], "!", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    // A failed fork gives -1, and kill with -1 would signal every process that this one may
    // signal.
    ASSERT_GT(child, 0);
    // With the parent's write end closed, the read below returns 0 if the child dies early,
    // instead of waiting for ever.
    close(ready[1]);
    char signal = 0;
    EXPECT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);

    kill(child, SIGTERM);
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // Under a sanitizer that holds back the signal, the status is the one that a shell would show for it.
    const bool bySignal = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    EXPECT_TRUE(ended && (bySignal || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM))) << status;
}

TEST(MainLoop, PostsKeepTheirOrderThroughANestedLoopAndEndWithTheirChannel)
{
    std::vector<int> expected(1000);
    std::iota(expected.begin(), expected.end(), 0);
    std::vector<int> received;
    const auto allArrived = [&] { return received.size() >= expected.size(); };

    MainThreadChannel channel;
    // This post runs a loop inside the loop that dispatches it, and returns only when the numbers
    // have arrived, so the inner loop has to deliver them in order.
    channel.Post([&] { EXPECT_TRUE(WaitUntil(allArrived)); });
    LThread worker("TEST");
    worker.Start([&](LThread&) {
        for (const int number : expected)
            channel.Post([&received, number] { received.push_back(number); });
    });
    ASSERT_TRUE(WaitUntil(allArrived));
    worker.Join();

    // The channel closes before this post is dispatched, so it must not run: received still holds
    // the 1,000 numbers.
    channel.Post([&] { received.clear(); });
    channel.Close();
    DispatchMainLoop();
    EXPECT_EQ(received, expected);
}

TEST(WindowTimers, FireOnceAndMayDestroyTheirOwner)
{
    std::vector<int> fired;
    std::unique_ptr<LWindowTimers> timers;
    timers = std::make_unique<LWindowTimers>([&](int id) {
        if (id == 3)
            timers.reset();
        // This runs after the reset, so the handler must still be usable when the timers it was
        // given to are gone.
        fired.push_back(id);
    });
    timers->SetTimer(3, 0);
    timers->SetTimer(1, 0);
    timers->SetTimer(2, 0);
    timers->KillTimer(2);
    // Setting 3 again replaces its first setting; otherwise it would fire before 1. Timer 4 is due
    // after 3 and goes with its owner.
    timers->SetTimer(3, 1);
    timers->SetTimer(4, 1);
    ASSERT_TRUE(WaitUntil([&] { return !timers; }));
    EXPECT_THAT(fired, ElementsAre(1, 3));
}

TEST(Process, ArgumentsAreNotInterpretedAndOutputNeverBlocks)
{
    EXPECT_EQ(RunTool({"printf", "%s", "$(x) '\" *"}), "$(x) '\" *");

    // 300,000 bytes are more than a pipe holds by default on Linux, so the child could never
    // finish if its errors were not read while it runs.
    const ProgramResult run =
        TryTool({"sh", "-c", "head -c 300000 /dev/zero >&2; echo $NAME; exit 3"}, {{"NAME", "x"}});
    EXPECT_EQ(std::tuple(run.result, run.exitCode, run.output, run.errors.size()),
              std::tuple(TaskResult::Failed, 3, "x\n", 300'000U));
    EXPECT_EQ(TryTool({"no-such-program"}).exitCode, -1);
}

TEST(Process, ACancelKillsAndReaps)
{
    RecordingTask task;
    task.cancelled = true;
    EXPECT_EQ(RunProgram(task, {"sleep", "1000"}).result, TaskResult::Cancelled);
    // -1 means that no child is left. A child still running would give 0, and one not reaped its
    // process id.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(LocalSocket, IsPrivateHasOneListenerAndTakesALongPath)
{
    // A socket address on Linux holds 108 bytes of path, fewer than this folder name alone.
    const std::string folder = TestPath(std::string(150, 'x'));
    CreateFolderRecursive(folder);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    // A plain file lies where the socket belongs: connecting fails, yet the listener below has to
    // take the place over.
    WriteTestFile(GetPipePath("Test"), "left by a crash");
    EXPECT_FALSE(ConnectPipe("Test"));

    const LByteBuffer message = NoiseBytes(1'000'000);
    std::atomic<bool> arrived = false;
    {
        const LPipeListener listener("Test", [&](LTaskContext& task, int socket) {
            LByteBuffer received(message.size());
            if (ReceiveAll(task, socket, received, kWaitForever) == TaskResult::Done)
                arrived = received == message;
        });
        EXPECT_EQ(RunTool({"stat", "-c%a", GetPipePath("Test")}), "600\n");
        EXPECT_FALSE(LPipeListener("Test", {}).IsListening());

        LSilentTaskContext task;
        // This peer connects first and sends nothing, so the listener must serve the next one
        // while the first is still waited for.
        const Descriptor silentPeer = ConnectPipe("Test");
        EXPECT_EQ(SendAll(task, ConnectPipe("Test").Get(), message, kWaitForever), TaskResult::Done);
        // A finished send does not mean that the other side has read it all, so the handler's own
        // flag is awaited.
        EXPECT_TRUE(WaitUntil([&] { return arrived.load(); }));
    }
    EXPECT_FALSE(FileExists(GetPipePath("Test")));
}

} // namespace
} // namespace tolvane::test
