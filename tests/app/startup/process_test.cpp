// The program itself, started as a user or a script would.
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/local_socket.h"
#include "base/thread.h"
#include "services/crash/crash_handler.h"
#include "services/crash/run_marker.h"
#include "services/usage/install_record.h"
#include "tests/gui/support/desktop.h"
#include "tests/support/fake_program.h"
#include "tests/support/web_server.h"

#include <gmock/gmock.h>

#include <csignal>
#include <sys/resource.h>

namespace tolvane {
namespace {

using namespace test;
using testing::HasSubstr;
using testing::Not;

// Starts the built program as a child process, on a desktop or hidden, and judges it from outside
// by its exit code, error output, window titles, system calls, settings and the files it leaves.
// Settings written before a start steer that run, and the run count is read back from them
// afterwards. Cases that need a crash or a kill inside the test code use a death test's child
// process, whose files the parent then examines.
const std::string kMainTitle = "Tolvane by Qor Software - Untitled.tvp";
const LStringMap kNoDisplay{{"QT_QPA_PLATFORM", ""}};

std::string Program()
{
    return BuildPath("bin/tolvane");
}

// Needs one real stack frame per call: the volatile copy has to live in the frame, and the XOR
// after the inner call rules out a tail call that could become a loop. The exit for a negative
// depth is out of reach, as the stack ends long before the count could wrap.
[[gnu::noinline]] int Recurse(int depth)
{
    const volatile int kept = depth;
    return kept < 0 ? 0 : Recurse(depth + 1) ^ kept;
}

// The handler has to be in place before the thread starts. Joining keeps the process alive until
// the overflow ends it.
void OverflowTheStackOfAThread()
{
    const rlimit noCore = {};
    setrlimit(RLIMIT_CORE, &noCore);
    InstallCrashHandler(false);
    LThread thread("Deep");
    thread.Start([](LThread&) { Recurse(0); });
    thread.Join();
}

TEST(CrashLogDeathTest, IsWrittenWhenTheStackOfAThreadOverflows)
{
    // The statement runs in a child process, so the parent survives to read the log. The child
    // must still die of the signal itself; an ordinary exit after writing the log would fail.
    EXPECT_EXIT(OverflowTheStackOfAThread(), testing::KilledBySignal(SIGSEGV), "");
    ASSERT_TRUE(FindNewestCrashLog());
    EXPECT_THAT(ReadText(FindNewestCrashLog()->path), HasSubstr("Thread: Deep"));
}

// As a copy that the installer made would: its path names the user.
void CrashInAProgramInTheHomeFolder()
{
    setenv("XDG_STATE_HOME", GetStateFolder().c_str(), 1); // where the test looks for the log
    // Two levels above the executable: for /b/bin/tests the home becomes /b, and the log should
    // say ~/bin/tests.
    setenv("HOME", GetFolderPath(GetFolderPath(GetExecutablePath())).c_str(), 1);
    OverflowTheStackOfAThread();
}

TEST(CrashLogDeathTest, NamesNoHomeFolder)
{
    const std::string home = GetFolderPath(GetFolderPath(GetExecutablePath()));
    EXPECT_EXIT(CrashInAProgramInTheHomeFolder(), testing::KilledBySignal(SIGSEGV), "");
    ASSERT_TRUE(FindNewestCrashLog());
    const std::string log = ReadText(FindNewestCrashLog()->path);
    const std::string program =
        "~/" + GetFileName(GetFolderPath(GetExecutablePath())) + "/" + GetFileName(GetExecutablePath());
    EXPECT_THAT(log, HasSubstr("\nPath: " + program + "\n"));
    EXPECT_THAT(log, HasSubstr("\n" + program + "("));
    // The slash keeps a longer sibling name from matching, as /build would match /b.
    EXPECT_THAT(log, Not(HasSubstr(home + "/")));
}

class Process : public testing::Test {
protected:
    Process() { SetSetting("Settings", "ShowWizard", "0"); }
};

TEST_F(Process, IsSilentWithoutHosts)
{
    const Desktop desktop;
    for (int run = 1; run <= 10; ++run) {
        const std::string trace = TestPath(FormatString("trace%d", run));
        // strace follows children too, so a helper's sockets and starts would also show up. Leak
        // detection is off because it cannot work in a process that is already being traced.
        const GalleryRun program =
            desktop.Start({"strace", "-f", "--seccomp-bpf", "-e", "trace=socket,execve", "-o", trace, Program()},
                          {{"ASAN_OPTIONS", "detect_leaks=0"}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
        ASSERT_TRUE(desktop.WaitForActiveWindow(kMainTitle));

        // A key can come before the program listens to the keyboard. No prompt would answer to this one.
        const std::string exited = FormatString("%-5d +++ exited with 0", ParseInt(ReadText(trace)));
        // Each trace line begins with a process id padded to five places, and the first line has
        // the program's own. For id 412 the text sought is "412", three spaces and "+++ exited
        // with 0", so a child's exit does not count.
        ASSERT_TRUE(WaitUntil([&] {
            desktop.Xdotool({"key", "ctrl+q"});
            return ReadText(trace).find(exited) != std::string::npos;
        }));
        // The first execve is the program's own start and is skipped; any later one would be
        // another program being started. AF_INET also matches AF_INET6, while local sockets remain
        // allowed.
        EXPECT_THAT(std::string(SkipPast(ReadText(trace), "execve(")),
                    testing::AllOf(Not(HasSubstr("AF_INET")), Not(HasSubstr("execve("))));
    }
    EXPECT_EQ(kRuns.Get(), 10);
}

TEST_F(Process, AHiddenRunMeetsNoPromptEvenWithHosts)
{
    WebServer server;
    server.ServeSigned("/none", "");
    SetSettings("Servers", {{"WebSite", server.Host()}, {"Components", server.Host()}});
    SetSettings("Settings", {{"Runs", "8"}, {"VersionCheckAfterCrash", "1"}});
    SetSetting("Software", "ShowSurvey", "1");

    EXPECT_EQ(TryTool({Program(), "-hide", "-exit"}).exitCode, 0);
    // Both hosts point at this server, so a request to either would be recorded here.
    EXPECT_THAT(server.Requests(), testing::IsEmpty());
    EXPECT_FALSE(SettingExists("Settings", "Thanks"));
}

TEST_F(Process, SaysSoWhenThereIsNoDisplay)
{
    const ProgramResult result = TryTool({Program()}, kNoDisplay);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.errors, HasSubstr("no display"));
}

TEST_F(Process, ASecondLaunchHandsOverItsCommandLine)
{
    auto first = ChildProcess::Start({Program(), "-hide"}, {});
    // Without this wait the second launch could find no instance and become the first itself. The
    // probe connects and hangs up without sending a line.
    ASSERT_TRUE(WaitUntil([] { return bool(ConnectPipe("Tolvane")); }));
    // Longer than an argument of the block: the instance has the whole of it.
    const ProgramResult handedOver = TryTool({Program(), "-hide", "-file", std::string(300, 'x')});
    EXPECT_EQ(handedOver.exitCode, 0);
    // The relative name comes back as a full path in the test folder, so the launch's own working
    // folder must travel with its line.
    EXPECT_THAT(handedOver.errors, HasSubstr("Skipped " + TestPath(std::string(300, 'x'))));
    // This launch hands over as well, so it is the first instance that has to quit.
    RunTool({Program(), "-hide", "-exit"});
    ASSERT_TRUE(WaitUntil([&] { return !first->IsRunning(); }));
    EXPECT_EQ(first->ExitCode(), 0);
}

TEST_F(Process, AnInterruptedHiddenRunCleansUpAndEndsByTheSignal)
{
    const std::string work = TestPath("work");
    ASSERT_TRUE(CreateFolderRecursive(work));
    SetSetting("Settings", "TempFolder", work);
    // 600 seconds at one frame each give the burn enough work to be still running when the signal
    // comes.
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=size=64x48:rate=1:duration=600", TestPath("a.mp4")});
    const LStringList burn{"-type",           "videodvd", "-label",          "A",     "-drive",
                           TestPath("a.iso"), "-file",    TestPath("a.mp4"), "-burn", "-exit"};

    for (const LStringList& job : {LStringList(), burn}) {
        // The shell takes the id file as $0 and the program with its arguments as $@. It writes
        // down the background program's id, then waits for it and passes on its status.
        LStringList command{"sh", "-c", R"("$@" & echo $! >"$0"; wait $!)", TestPath("id"), Program(), "-hide"};
        command.insert(command.end(), job.begin(), job.end());
        auto shell = ChildProcess::Start(command, {});
        // An idle run is ready once its marker exists; a burn is under way once the work folder
        // holds more than one entry.
        ASSERT_TRUE(
            WaitUntil([&] { return job.empty() ? FileExists(GetRunMarkerPath()) : ListTree(work).size() > 1; }));

        const int id = ParseInt(ReadText(TestPath("id")));
        ASSERT_TRUE(id > 0 && kill(id, SIGTERM) == 0);
        ASSERT_TRUE(WaitUntil([&] { return !shell->IsRunning(); }));
        // A shell reports death by a signal as 128 plus its number, here 128 + 15 = 143.
        EXPECT_EQ(shell->ExitCode(), 128 + SIGTERM);
        EXPECT_THAT(ListTree(work), testing::IsEmpty());
        EXPECT_FALSE(FileExists(TestPath("a.iso")) || FileExists(GetRunMarkerPath()));
    }
}

TEST_F(Process, TheNextStartRemovesWhatAKilledSaveLeft)
{
    const std::string image = WriteTestFile("a.iso", "earlier");
    const auto killWhileSaving = [&] {
        RefuseNamelessFiles();
        FileWriter out(image, FileWriter::Mode::Replace);
        out.Write(NoiseBytes(100'000));
        out.Flush();
        // SIGKILL cannot be caught and no destructor runs, so the writer has no chance to remove
        // its unfinished file.
        std::raise(SIGKILL);
    };
    EXPECT_EXIT(killWhileSaving(), testing::KilledBySignal(SIGKILL), "");
    // The old image and the unfinished file. Without the second, the start below would have
    // nothing to remove.
    ASSERT_EQ(ListTree(TestPath()).size(), 2U);

    RunTool({Program(), "-hide", "-exit"});
    EXPECT_THAT(ListTree(TestPath()), testing::ElementsAre("a.iso"));
    EXPECT_EQ(ReadText(image), "earlier");
}

TEST_F(Process, ACrashLeavesALogThatTheUserCanReport)
{
    WebServer server;
    server.Serve("/minidumpupload", {});
    SetSetting("Servers", "CrashReports", server.Host());
    const Desktop desktop;
    // The program's output goes to the error stream, which leaves the id as the first line to
    // read. The status of 139 is 128 + 11 for SIGSEGV.
    GalleryRun shell =
        desktop.Start({"sh", "-c", R"(ulimit -c 0; "$0" >&2 & echo $!; wait $!; echo status $?)", Program()});
    const int id = ParseInt(shell.ReadLine().value_or(""));
    ASSERT_TRUE(id > 0 && desktop.WaitForActiveWindow(kMainTitle));

    kill(id, SIGSEGV);
    EXPECT_EQ(shell.WaitFor("status"), "status 139");
    ASSERT_TRUE(FindNewestCrashLog());
    EXPECT_THAT(ReadText(FindNewestCrashLog()->path), testing::ContainsRegex("Signal: 11.*Backtrace:.*bin/tolvane\\("));

    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
    // Return is pressed again until both the log and the run marker are gone; only then is the
    // request looked at.
    ASSERT_TRUE(desktop.PressUntil("Return", "Tolvane",
                                   [] { return !FindNewestCrashLog() && !FileExists(GetRunMarkerPath()); }));
    EXPECT_THAT(server.Requests().at(0).body, HasSubstr("Backtrace:"));
}

TEST_F(Process, TheInstallerMakesACopyThatRunsAndIsInTheApplicationMenu)
{
    const std::string folder = GetHomeFolder() + "/.local/opt/tolvane";
    // Stands in for an earlier copy, with one file that the new one does not have and the
    // installer must remove.
    ASSERT_TRUE(CreateFolderRecursive(folder) && WriteWholeFile(folder + "/version.txt", "14.04") &&
                WriteWholeFile(folder + "/obsolete", ""));
    ASSERT_EQ(TryTool({Program(), "-installer"}, kNoDisplay).exitCode, 0);

    EXPECT_THAT(ListTree(folder), testing::AllOf(testing::IsSupersetOf({"libexec/tolvane/tolvane-codec",
                                                                        "share/tolvane/help/index.html"}),
                                                 Not(testing::Contains("obsolete"))));
    EXPECT_THAT(ReadText(GetAppSupportFolder() + "/applications/com.qorsoftware.tolvane.desktop"),
                HasSubstr("Exec=\"" + folder + "/bin/tolvane\""));
    RunTool({folder + "/bin/tolvane", "-hide", "-exit"});

    // An unchanged inode shows that installing again kept the existing file instead of putting a
    // new one in its place.
    const uint64_t inode = GetFileInfo(folder + "/bin/tolvane")->inode;
    ASSERT_EQ(TryTool({Program(), "-installer"}, kNoDisplay).exitCode, 0);
    EXPECT_EQ(GetFileInfo(folder + "/bin/tolvane")->inode, inode);
}

} // namespace
} // namespace tolvane
