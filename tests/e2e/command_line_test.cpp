// The command line as scripts use it: the exit status of each launch, lines handed to a running instance, and the
// values and the displays that a line can name.
#include "base/clock.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/local_socket.h"
#include "base/path.h"
#include "base/settings.h"
#include "tests/e2e/video/video_project.h"
#include "tests/gui/support/desktop.h"
#include "tests/support/displays.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

const LStringMap kNoDisplay{{"QT_QPA_PLATFORM", ""}};

// Where a launch starts: by default in the test's folder, with the open-file limit and the address space that the
// test has. A shell line, where there is one, starts the program as "$0" "$@".
struct Place {
    std::string folder = TestPath();
    int fileLimit = 0;
    int addressSpaceKb = 0;
    bool readErrors = true; // an instance that prints much would otherwise wait for the test to read it
    std::string shell;
};

// One launch of the program.
class Launch {
public:
    explicit Launch(LStringList arguments, const LStringMap& environment = {}, const Place& place = {})
    {
        arguments.insert(arguments.begin(), BuildPath("bin/tolvane"));
        if (place.fileLimit)
            arguments.insert(arguments.begin(),
                             {"sh", "-c", FormatString(R"(ulimit -n %d && exec "$0" "$@")", place.fileLimit)});
        if (place.addressSpaceKb)
            arguments.insert(arguments.begin(),
                             {"sh", "-c", FormatString(R"(ulimit -v %d && exec "$0" "$@")", place.addressSpaceKb)});
        if (!place.shell.empty())
            arguments.insert(arguments.begin(), {"bash", "-c", place.shell});
        m_process = ChildProcess::Start(
            arguments, {.output = ChildProcess::Stream::Pipe,
                        .errors = place.readErrors ? ChildProcess::Stream::Pipe : ChildProcess::Stream::Null,
                        .folder = place.folder,
                        .environment = environment});
    }

    // -1 when it has not ended in time.
    int Status()
    {
        if (!WaitUntil([this] { return !m_process->IsRunning(); }))
            return -1;
        return m_process->ExitCode().value_or(-1);
    }

    // Once it has ended.
    std::string Errors() { return m_errors + ReadUntilEnd(m_process->Errors().Get()); }

    // Reads standard error until the text comes, after what earlier calls found. False if it has not come in time.
    bool WaitForErrors(std::string_view text)
    {
        constexpr int kPatienceMs = 60'000;
        for (size_t found = m_errors.find(text, m_errorsSeen); found == std::string::npos;
             found = m_errors.find(text, m_errorsSeen)) {
            char buffer[4096];
            const int errors = m_process->Errors().Get();
            const ssize_t count = LPollSet(errors).Wait(kPatienceMs) ? read(errors, buffer, sizeof buffer) : 0;
            if (count <= 0)
                return false;
            m_errors.append(buffer, size_t(count));
        }
        m_errorsSeen = m_errors.find(text, m_errorsSeen) + text.size();
        return true;
    }
    std::string Output() { return ReadUntilEnd(m_process->Output().Get()); }

    bool IsRunning() { return m_process->IsRunning(); }
    void SendSignal(int signal) { m_process->SendSignal(signal); }
    int Id() const { return m_process->Id(); }

private:
    std::optional<ChildProcess> m_process;
    std::string m_errors; // read while it ran
    size_t m_errorsSeen = 0;
};

// A hidden instance that takes the lines of later launches.
Launch StartInstance(LStringList arguments = {}, const LStringMap& environment = {}, const Place& place = {})
{
    arguments.insert(arguments.begin(), "-hide");
    Launch first(arguments, environment, place);
    EXPECT_TRUE(WaitUntil([] { return bool(ConnectPipe("Tolvane")); }));
    return first;
}

LStringList ListImage(const std::string& image)
{
    const std::string listing = RunTool({"isoinfo", "-J", "-f", "-i", image});
    const std::vector<std::string_view> lines = SplitLines(listing);
    return {lines.begin(), lines.end()};
}

sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port that nothing listens on now, as the system hands one out.
int FindFreePort()
{
    const Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    if (!socket || bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool AcceptsConnections(int port)
{
    const Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = LoopbackAddress(port);
    return socket && connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// An X server of our own, which a test can take away from the programs that it shows.
class XServer {
public:
    XServer()
    {
        // It picks a free display and prints its number once it takes connections.
        m_server = ChildProcess::Start({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"},
                                       {.output = ChildProcess::Stream::Pipe});
        std::string number;
        for (char c = 0; m_server && read(m_server->Output().Get(), &c, 1) == 1 && c != '\n';)
            number += c;
        EXPECT_FALSE(number.empty()) << "Xvfb did not start";
        m_display = ":" + number;
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { Kill(); }

    LStringMap Environment() const { return {{"DISPLAY", m_display}, {"QT_QPA_PLATFORM", "xcb"}}; }
    // The socket that it listens on.
    std::string SocketPath() const { return "/tmp/.X11-unix/X" + m_display.substr(1); }

    // As a server that crashed, or a session that ended, goes: at once and without a word to its clients.
    void Kill()
    {
        if (m_server && m_server->IsRunning())
            m_server->Kill();
    }

    // It still takes connections into its queue, and answers nothing.
    void Stop() { m_server->SendSignal(SIGSTOP); }
    void Resume() { m_server->SendSignal(SIGCONT); }

private:
    std::optional<ChildProcess> m_server;
    std::string m_display;
};

// An instance that burns an MP3 project and is still encoding its ten-minute track: busy, but with no disc job.
Launch StartEncodingALongProject()
{
    const std::string project = WriteTestFile(
        "mp3.tvp",
        FormatString(R"(<TolvaneProject type="25"><TrackList><Audiotrack file="%s"/></TrackList></TolvaneProject>)",
                     MakeTone("long.wav", 600)));
    Launch first({"-hide", "-drive", "a.iso", "-burn", "-exit", "-load", project});
    EXPECT_TRUE(WaitUntil([&] {
        const LStringList files = ListTree(GetCachesFolder());
        return std::ranges::any_of(files, [](const std::string& file) { return file.ends_with(".mp3"); });
    }));
    return first;
}

// A folder of 20,000 files whose first entry is no file: a hidden run says at once that it skips that one, which shows
// that it has begun to add them.
std::string MakeLargeTree(const std::string& name)
{
    for (int folder = 0; folder < 100; ++folder) {
        for (int file = 0; file < 200; ++file)
            WriteTestFile(FormatString("%s/%03d/%03d.txt", name, folder, file), "x");
    }
    EXPECT_EQ(mkfifo(TestPath(name + "/000/!fifo").c_str(), 0600), 0);
    return TestPath(name);
}

class CommandLine : public testing::Test {
protected:
    CommandLine() { SetSetting("Settings", "ShowWizard", "0"); }
};

TEST_F(CommandLine, AQuitThatALineAsksForWaitsForTheLineThatCameMeanwhile)
{
    // The second line comes while the project's tracks are being encoded, which is no disc job: it waits.
    Launch first = StartEncodingALongProject();
    Launch second({"-hide", "-file", WriteTestFile("a.txt", "text")});
    EXPECT_EQ(second.Status(), 0);
    EXPECT_THAT(second.Errors(), HasSubstr("Skipped " + TestPath("a.txt") + ": Unsupported file"));
    EXPECT_EQ(first.Status(), 0);
    EXPECT_THAT(ListImage(TestPath("a.iso")), testing::Contains(HasSubstr("long")));
}

TEST_F(CommandLine, EachLaunchEndsWithTheOutcomeOfItsOwnLine)
{
    Launch first = StartInstance();
    Launch failing({"-hide", "-exit", "-type", "datacd", "-drive", "out.iso", "-burn"}); // nothing to burn
    EXPECT_EQ(failing.Status(), 1);
    EXPECT_THAT(failing.Errors(), HasSubstr("There are no files in the list to burn"));
    EXPECT_EQ(first.Status(), 0);
}

// A hidden instance ends with the outcome of its own line, also when a later launch or a signal ends it; the lines
// that are handed to it later have statuses of their own. A script that goes on with "&&" must not take a failed
// burn for one that worked.
TEST_F(CommandLine, AHiddenInstanceEndsWithTheOutcomeOfItsOwnLineWhateverEndsIt)
{
    const std::string file = WriteTestFile("a.txt", "a");
    const LStringList nothingToBurn = {"-hide", "-type", "datacd", "-drive", "none.iso", "-burn"};
    const LStringList burned = {"-hide", "-type", "datacd", "-file", file, "-drive", "a.iso", "-burn"};
    const struct {
        std::string name;
        LStringList line;
        std::string_view outcome; // what the line says once it has run; none when it has written a.iso
        LStringList later;        // a line handed over before the end
        int signal;               // that ends it, or a later -exit
        int status;
    } cases[] = {
        {"a failed burn, then -exit", nothingToBurn, "There are no files in the list to burn", {}, 0, 1},
        {"a failed burn, then a line that works and -exit",
         nothingToBurn,
         "There are no files in the list to burn",
         {"-hide", "-type", "datacd", "-file", file, "-drive", "b.iso", "-burn"},
         0,
         1},
        {"a failed burn, then SIGTERM",
         nothingToBurn,
         "There are no files in the list to burn",
         {},
         SIGTERM,
         128 + SIGTERM},
        {"a burn that worked, then a line that fails and -exit",
         burned,
         "",
         {"-hide", "-clear", "-drive", "none.iso", "-burn"},
         0,
         0},
    };
    for (const auto& [name, line, outcome, later, signal, status] : cases) {
        SCOPED_TRACE(name);
        Launch first(line);
        ASSERT_TRUE(outcome.empty() ? WaitUntil([] { return FileExists(TestPath("a.iso")); })
                                    : first.WaitForErrors(outcome));
        if (!later.empty()) {
            EXPECT_NE(Launch(later).Status(), -1);
        }
        if (signal != 0) {
            first.SendSignal(signal);
        } else {
            EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
        }
        EXPECT_EQ(first.Status(), status);
    }
}

TEST_F(CommandLine, ALineThatComesDuringADiscJobIsDroppedAndSaysSo)
{
    SimulatedDrive drive("A", "CD-R");
    drive.Stall(SimulatedDrive::kWrite, 1);
    Launch first(
        {"-hide", "-exit", "-drive", drive.Name(), "-type", "datacd", "-file", WriteTestFile("a.txt", "a"), "-burn"});
    ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));

    Launch second({"-hide", "-file", WriteTestFile("b.txt", "b"), "-burn"});
    EXPECT_EQ(second.Status(), 1);
    EXPECT_THAT(second.Errors(), HasSubstr("busy burning a disc, so this command line was dropped"));
    drive.ClearFaults();
    EXPECT_EQ(first.Status(), 0);
    EXPECT_THAT(ListImage(drive.PathOf("disc.iso")), testing::ElementsAre("/a.txt"));
}

// Only eight drives can be used. A line that names one of the others is told so, where it would otherwise take the
// name for an image file without a word.
TEST_F(CommandLine, ANameOfADrivePastTheEighthIsToldWhyItIsNotUsed)
{
    std::vector<std::unique_ptr<SimulatedDrive>> drives;
    for (const char name : std::string_view("ABCDEFGHI"))
        drives.push_back(std::make_unique<SimulatedDrive>(std::string(1, name), "CD-R"));
    const LStringList line = {"-hide", "-drive", "SIM I", "-type", "datacd", "-file", WriteTestFile("a.txt", "a"),
                              "-burn"};
    LStringList own = line;
    own.push_back("-exit");
    Launch run(own);
    EXPECT_THAT(run.Errors(), HasSubstr("tolvane: Only the first 8 drives can be used. Left out: SIM I\n"));
    run.Status();

    // Handed over, the same line is told the same.
    Launch instance = StartInstance();
    Launch handedOver(line);
    EXPECT_THAT(handedOver.Errors(), HasSubstr("tolvane: Only the first 8 drives can be used. Left out: SIM I\n"));
    handedOver.Status();
    EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
    EXPECT_EQ(instance.Status(), 0);
}

TEST_F(CommandLine, AnInstanceWithoutDisplayRefusesWhatWantsAWindow)
{
    Launch first = StartInstance({}, kNoDisplay);
    for (const LStringList& line : {LStringList{}, LStringList{"-file", WriteTestFile("a.txt", "a")}}) {
        Launch second(line, kNoDisplay);
        EXPECT_EQ(second.Status(), 1);
        EXPECT_THAT(second.Errors(), HasSubstr("running without a display, so it cannot show its window"));
    }

    // From a desktop too, the launch says so and ends: a box of its own would wait for a click.
    const Desktop desktop;
    GalleryRun fromDesktop = desktop.Start({"sh", "-c", R"("$0" 2>&1; echo status $?)", BuildPath("bin/tolvane")});
    EXPECT_EQ(fromDesktop.WaitFor("status"), "status 1");
    EXPECT_THAT(fromDesktop.Lines(), testing::Contains(HasSubstr("running without a display")));
    EXPECT_FALSE(desktop.HasWindow("Tolvane"));
    EXPECT_EQ(Launch({"-hide", "-exit"}, kNoDisplay).Status(), 0);
    EXPECT_EQ(first.Status(), 0);
}

TEST_F(CommandLine, AHiddenLineLeavesTheUsersWindowAlone)
{
    // A window on the screen, offscreen being the display of these tests.
    Launch user({"-type", "datadvd", "-label", "USER", "-file", WriteTestFile("b.txt", "b")});
    ASSERT_TRUE(WaitUntil([] { return GetSetting("Settings", "DataDVD") == "USER"; }));

    const std::string file = WriteTestFile("a.txt", "a");
    const std::string project = WriteTestFile(
        "p.tvp", FormatString(R"(<TolvaneProject type="7"><File name="a.txt">%s</File></TolvaneProject>)", file));
    const std::string refused = "open with a compilation in its window";
    // The line with a job comes last: had an earlier line hidden the window or emptied it, that one would burn. A
    // line that is wrong in itself is told so on its standard error, where a box in the window would wait for a click.
    const std::pair<LStringList, std::string> lines[] = {
        {{"-label", "SCRIPT"}, refused},
        {{"-file", file}, refused},
        {{file}, refused},
        {{"-clear"}, refused},
        {{"-type", "audio"}, refused},
        {{"-load", project}, refused},
        {{"-normalize", "90"}, refused},
        {{"-brun"}, "-brun: unknown switch, so nothing was done."},
        {{"-copies", "0", "-file", file}, "-copies 0: the number of copies is a whole number"},
        {{"-label"}, "-label needs a value"},
        {{"-type", "datadvd", "-label", "SCRIPT", "-drive", "script.iso", "-file", file, "-burn", "-exit"}, refused},
    };
    for (auto [line, error] : lines) {
        line.insert(line.begin(), "-hide");
        Launch script(line);
        ASSERT_EQ(script.Status(), 1) << line[1];
        EXPECT_THAT(script.Errors(), HasSubstr(error)) << line[1];
    }
    EXPECT_EQ(GetSetting("Settings", "DataDVD"), "USER");
    EXPECT_EQ(GetSettingInt("Settings", "NormalizeLevel"), 0);
    EXPECT_FALSE(FileExists(TestPath("script.iso")));

    // Nothing is saved, and nobody is asked.
    user.SendSignal(SIGTERM);
    EXPECT_EQ(user.Status(), 128 + SIGTERM);
    EXPECT_THAT(LDirectoryIterator(TestPath(), "*.tvp").Names(), testing::ElementsAre("p.tvp"));
}

// A shown window stays shown: had the wrong line hidden it, the last line would be taken into a hidden window.
TEST_F(CommandLine, AHiddenLineThatIsWrongInItselfLeavesAnEmptyWindowShown)
{
    Launch user({"-type", "datacd"});
    ASSERT_TRUE(WaitUntil([] { return bool(ConnectPipe("Tolvane")); }));
    const std::string file = WriteTestFile("a.txt", "a");
    for (const LStringList& wrong : {LStringList{"-hide", "-copies", "0"}, LStringList{"-hide", "-brun"}}) {
        Launch script(wrong);
        ASSERT_EQ(script.Status(), 1) << wrong[1];
        EXPECT_THAT(script.Errors(), HasSubstr("so nothing was done")) << wrong[1];
    }
    EXPECT_EQ(Launch({"-file", file}).Status(), 0);
    Launch hidden({"-hide", "-file", file});
    EXPECT_EQ(hidden.Status(), 1);
    EXPECT_THAT(hidden.Errors(), HasSubstr("open with a compilation in its window"));

    user.SendSignal(SIGTERM);
    EXPECT_EQ(user.Status(), 128 + SIGTERM);
}

// Its standard error has said what went wrong; a window that came up unasked would ask questions.
TEST_F(CommandLine, AHiddenRunStaysHiddenWhenItsLineFails)
{
    Launch first({"-hide", "-type", "datacd", "-file", WriteTestFile("a.txt", "a"), "-erase"}); // there is no recorder
    ASSERT_TRUE(WaitUntil([] { return bool(ConnectPipe("Tolvane")); }));

    // A shown window with the file in it would refuse this line. It may come while the erase is still under way.
    int status = -1;
    std::string errors;
    ASSERT_TRUE(WaitUntil([&] {
        Launch second({"-hide", "-drive", "out.iso", "-burn", "-exit"});
        status = second.Status();
        errors = second.Errors();
        return errors.find("busy") == std::string::npos;
    }));
    EXPECT_EQ(status, 0) << errors;
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::ElementsAre("/a.txt"));
    EXPECT_NE(first.Status(), -1);
}

TEST_F(CommandLine, AHiddenInstanceWithoutDisplayAsksNothingAndEndsWhenTold)
{
    const std::string file = WriteTestFile("a.txt", "a");
    for (const bool bySignal : {false, true}) {
        Launch first = StartInstance({}, kNoDisplay);
        Launch failing({"-hide", "-type", "datacd", "-file", file, "-erase"}, kNoDisplay); // there is no recorder
        EXPECT_EQ(failing.Status(), 1);
        if (bySignal) {
            first.SendSignal(SIGTERM);
            EXPECT_EQ(first.Status(), 128 + SIGTERM);
        } else {
            EXPECT_EQ(Launch({"-hide", "-exit"}, kNoDisplay).Status(), 0);
            EXPECT_EQ(first.Status(), 0);
        }
        EXPECT_THAT(first.Errors(), Not(HasSubstr("Confirm Exit")));
        EXPECT_FALSE(FileExists(GetPipePath("Tolvane")));
    }
}

TEST_F(CommandLine, AShownInstanceEndsOnSigtermCancellingItsJobAndCleaningUp)
{
    const std::string work = TestPath("work");
    ASSERT_TRUE(CreateFolderRecursive(work));
    SetSetting("Settings", "TempFolder", work);
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=size=64x48:rate=1:duration=600", TestPath("a.mp4")});
    Launch shown({"-type", "videodvd", "-label", "A", "-drive", "a.iso", "-file", TestPath("a.mp4"), "-burn"});
    ASSERT_TRUE(WaitUntil([&] { return ListTree(work).size() > 1; }));

    shown.SendSignal(SIGTERM);
    EXPECT_EQ(shown.Status(), 128 + SIGTERM);
    EXPECT_THAT(ListTree(work), testing::IsEmpty());
    EXPECT_FALSE(FileExists(TestPath("a.iso")));
}

// The label rules are those of the dialogs that edit a label.
TEST_F(CommandLine, AValueThatCannotBeRightFailsTheLineBeforeAnythingIsDone)
{
    struct Case {
        std::string_view name;
        std::string value;
        std::string_view rule;
    };
    const Case cases[] = {
        {"-normalize", "-5", "a whole percentage from 0 to 100"},
        {"-normalize", "1e309", "a whole percentage from 0 to 100"},
        {"-copies", "99999999999999999999", "a whole number from 1 to 99"},
        {"-copies", "-1", "a whole number from 1 to 99"},
        {"-copies", "abc", "a whole number from 1 to 99"},
        {"-type", "nonsense", "one of audio, datacd"},
        {"-label", "BAD.LABEL", "must not hold control characters or any of"},
        {"-label", "a/b:c*?\"<>|", "must not hold control characters or any of"},
        {"-label", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "must not be longer than 16 bytes"},
        {"-label", "   ", "must not be empty"},
    };
    const std::string file = WriteTestFile("a.txt", "a");
    for (const Case& wrong : cases) {
        Launch run({"-hide", "-exit", "-type", "datacd", std::string(wrong.name), wrong.value, "-drive", "out.iso",
                    "-file", file, "-burn"});
        EXPECT_EQ(run.Status(), 1) << wrong.value;
        EXPECT_THAT(run.Errors(), AllOf(HasSubstr(FormatString("%s %s: ", wrong.name, wrong.value)),
                                        HasSubstr(wrong.rule), HasSubstr(", so nothing was done.")));
        EXPECT_FALSE(FileExists(TestPath("out.iso"))) << wrong.value;
    }
    EXPECT_EQ(GetSettingInt("Settings", "NormalizeLevel"), 0);
    EXPECT_THAT(GetSetting("Settings", "DataCD"), Not(HasSubstr("A")));
    EXPECT_EQ(GetSettingInt("CDRecorder", "Copies", 1), 1);
}

TEST_F(CommandLine, AProjectsLabelIsHeldToTheRulesInAHiddenRun)
{
    const std::string project = WriteTestFile(
        "p.tvp", FormatString(R"(<TolvaneProject type="9"><DiskLabel>%s</DiskLabel><File name="a.txt">%s</File>)"
                              "</TolvaneProject>",
                              "Trip/2024:Photos*?&lt;&gt;|from the long summer", WriteTestFile("a.txt", "a")));
    Launch run({"-hide", "-exit", "-drive", "out.iso", "-burn", "-load", project});
    EXPECT_EQ(run.Status(), 1);
    EXPECT_THAT(run.Errors(), HasSubstr("The disc label Trip/2024:Photos*?<>|from the long summer: a disc label must "
                                        "not be longer than 16 bytes, so nothing was done."));
    EXPECT_FALSE(FileExists(TestPath("out.iso")));

    // The project keeps its label, but the next disc of that kind does not inherit it.
    EXPECT_THAT(GetSetting("Settings", "DataDVD"), Not(HasSubstr("Trip")));
    Launch next({"-hide", "-exit", "-type", "datadvd", "-drive", "out.iso", "-file", TestPath("a.txt"), "-burn"});
    EXPECT_EQ(next.Status(), 0) << next.Errors();
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::ElementsAre("/a.txt"));
}

TEST_F(CommandLine, AHomeThatIsNotThereIsNeverMade)
{
    const std::string home = TestPath("gone/home");
    for (const LStringList& arguments : {LStringList{"-hide", "-exit"}, LStringList{}}) {
        Launch run(arguments, {{"HOME", home}, {"QT_QPA_PLATFORM", ""}});
        EXPECT_EQ(run.Status(), 1);
        EXPECT_THAT(run.Errors(), HasSubstr(FormatString("The home folder %s does not exist", home)));
    }
    EXPECT_FALSE(FileExists(TestPath("gone")));
}

TEST_F(CommandLine, AProjectWithAnEmptyTypeIsNoProject)
{
    const std::string project =
        WriteTestFile("p.tvp", FormatString(R"(<TolvaneProject type=""><File name="a.txt">%s</File></TolvaneProject>)",
                                            WriteTestFile("a.txt", "a")));
    Launch run({"-hide", "-exit", "-drive", "out.iso", "-burn", "-load", project});
    EXPECT_EQ(run.Status(), 1);
    EXPECT_THAT(run.Errors(), HasSubstr("This file is not a valid Tolvane Project."));
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

// Drive names are matched exactly. One that is only nearly a drive's is an image file, and the run says so, also
// where a running instance carries the line out.
TEST_F(CommandLine, ATargetThatLooksLikeADriveIsToldToBeAnImageFile)
{
    const SimulatedDrive drive("A", "CD-R");
    const std::string file = WriteTestFile("a.txt", "a");
    const std::string tone = MakeTone("tone.wav", 1);
    for (const bool handedOver : {false, true}) {
        // The instance has a folder of its own, where the same names would be other files.
        std::optional<Launch> instance;
        if (handedOver && CreateFolderRecursive(TestPath("other")))
            instance.emplace(StartInstance({}, {}, {.folder = TestPath("other")}));
        for (const std::string_view target : {"sim a", "backup", "out.iso"}) {
            SCOPED_TRACE(FormatString("%s%s", target, handedOver ? ", handed over" : ""));
            DeleteFile(TestPath(target));
            LStringList arguments = {"-hide", "-clear", "-type", "datacd", "-drive", std::string(target),
                                     "-file", file,     "-burn"};
            if (!handedOver)
                arguments.push_back("-exit");
            Launch run(arguments);
            EXPECT_EQ(run.Status(), 0);
            const std::string told =
                FormatString("No drive is named %s, so the image file ./%s is written.", target, target);
            if (target == "out.iso")
                EXPECT_THAT(run.Errors(), Not(HasSubstr("No drive is named")));
            else
                EXPECT_THAT(run.Errors(), HasSubstr(told));
            EXPECT_THAT(ListImage(TestPath(target)), testing::ElementsAre("/a.txt"));
        }
        // A job that needs a drive names the one that the line gave.
        LStringList erase = {"-hide", "-drive", "sim a", "-erase"};
        if (!handedOver)
            erase.push_back("-exit");
        Launch refused(erase);
        EXPECT_EQ(refused.Status(), 1);
        EXPECT_THAT(refused.Errors(), HasSubstr("There is no drive named \"sim a\".")) << handedOver;
        // An audio CD is written to no image file.
        DeleteFile(TestPath("sim a"));
        LStringList audio = {"-hide", "-clear", "-type", "audio", "-drive", "sim a", "-file", tone, "-burn"};
        if (!handedOver)
            audio.push_back("-exit");
        Launch toImage(audio);
        EXPECT_EQ(toImage.Status(), 1);
        EXPECT_THAT(toImage.Errors(), AllOf(HasSubstr("No drive is named sim a.\n"), Not(HasSubstr("is written")),
                                            HasSubstr("does not support writing Audio CDs to an image file")))
            << handedOver;
        EXPECT_FALSE(FileExists(TestPath("sim a")));
        if (instance) {
            EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
            EXPECT_EQ(instance->Status(), 0);
        }
    }
    EXPECT_FALSE(drive.WasAskedToRecord());
}

// A cron job may inherit a display from a session that has ended since.
TEST_F(CommandLine, AHiddenRunOutlivesItsDisplay)
{
    XServer display;
    SimulatedDrive drive("A", "CD-R");
    drive.Stall(SimulatedDrive::kWrite, 1);
    Launch run({"-hide", "-exit", "-type", "datacd", "-drive", drive.Name(), "-file", WriteTestFile("a.txt", "content"),
                "-burn"},
               display.Environment());
    ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));
    display.Kill();
    drive.ClearFaults();
    EXPECT_EQ(run.Status(), 0);
    EXPECT_THAT(run.Errors(), Not(HasSubstr("X11")));
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/a.txt", "-i", drive.PathOf("disc.iso")}), "content");
    EXPECT_FALSE(FileExists(GetPipePath("Tolvane")));
}

// Nobody can see or answer a window whose display has gone: its job ends as a signal would end it.
TEST_F(CommandLine, AWindowsJobEndsWithItsDisplayLettingGoOfTheDrive)
{
    constexpr uint8_t kBlank = 0xA1;
    struct Case {
        std::string_view media;
        LStringList arguments;
        uint8_t opcode;
        int nth;
        std::string_view dialog; // whose Return starts the job
    };
    WriteTestFile("files/a.txt", "content");
    RunTool({"genisoimage", "-quiet", "-J", "-o", "source.iso", "files"});
    for (const auto& [media, arguments, opcode, nth, dialog] : {
             Case{"DVD-RW", {"-erase"}, kBlank, 1, ""},
             Case{"CD-R",
                  {"-type", "datacd", "-file", TestPath("files/a.txt"), "-burn"},
                  SimulatedDrive::kWrite,
                  2,
                  "Burn CD"},
         }) {
        XServer display;
        SimulatedDrive drive;
        if (dialog.empty())
            drive.InsertImage(media, TestPath("source.iso"));
        else
            drive.InsertBlank(media);
        drive.Stall(opcode, nth);
        LStringList line = {"-drive", drive.Name()};
        line.insert(line.end(), arguments.begin(), arguments.end());
        Launch run(line, display.Environment());
        // Return on the dialog once a second, and only until the job begins: one that came while the last was being
        // taken would reach the window that follows the dialog.
        Deadline nextPress(0);
        ASSERT_TRUE(WaitUntil([&] {
            if (!dialog.empty() && nextPress.HasPassed() && !drive.WasAskedToRecord()) {
                TryTool({"xdotool", "search", "--onlyvisible", "--name", FormatString("^%s", dialog), "windowfocus",
                         "key", "Return"},
                        display.Environment());
                nextPress = Deadline(1000);
            }
            return drive.HasStalled();
        })) << media;
        display.Kill();
        EXPECT_EQ(run.Status(), 128 + SIGHUP) << media;
        const std::string errors = run.Errors();
        EXPECT_THAT(errors, HasSubstr("Ended as the display went away - the disc may be unusable")) << media;
        EXPECT_THAT(errors, Not(HasSubstr("X11"))) << media;
        if (!dialog.empty()) {
            EXPECT_THAT(drive.Commands("SYNCHRONIZE CACHE"), Not(testing::IsEmpty())) << media;
        }
        EXPECT_FALSE(drive.IsLocked()) << media;
        EXPECT_FALSE(FileExists(GetPipePath("Tolvane"))) << media;
    }
}

// Whether its files are missing or there but damaged, which is told as such.
TEST_F(CommandLine, AProjectThatBringsNoneOfItsFilesIsNoDisc)
{
    RunTool({"flac", "-s", "--no-padding", MakeTone("tone.wav", 1), "-o", TestPath("damaged.flac")});
    LByteBuffer bytes = ReadBytes(TestPath("damaged.flac"));
    bytes[bytes.size() - 8] ^= 0x10; // in the last frame
    const std::string damaged = WriteTestFile("damaged.flac", bytes);
    constexpr std::string_view kNoneFound = "none of the referenced files were found";
    const struct {
        std::string project;
        std::string said;
    } cases[] = {
        {FormatString(R"(<TolvaneProject type="9"><Folder>docs<File name="a.txt">%s</File></Folder></TolvaneProject>)",
                      TestPath("gone.txt")),
         std::string(kNoneFound)},
        {FormatString(R"(<TolvaneProject type="25"><TrackList><Audiotrack file="%s"/></TrackList></TolvaneProject>)",
                      damaged),
         "The file " + damaged + " is damaged, so this command line fails and nothing is written"},
    };
    for (const auto& [content, said] : cases) {
        Launch run({"-hide", "-exit", "-drive", "out.iso", "-burn", "-load", WriteTestFile("p.tvp", content)});
        EXPECT_EQ(run.Status(), 1) << said;
        const std::string errors = run.Errors();
        EXPECT_THAT(errors, HasSubstr(said));
        if (said != kNoneFound) {
            EXPECT_THAT(errors, Not(HasSubstr(kNoneFound)));
        }
        EXPECT_FALSE(FileExists(TestPath("out.iso"))) << said;
    }
}

// A project replaces the compilation, so it comes last; what follows it would be dropped or carried out on the
// project, and a script could not tell which.
TEST_F(CommandLine, ALineInWhichSomethingFollowsAProjectIsRefused)
{
    const std::string project =
        WriteTestFile("p.tvp", FormatString(R"(<TolvaneProject type="3"><File name="a.txt">%s</File></TolvaneProject>)",
                                            WriteTestFile("a.txt", "a")));
    const std::string refusal = " follow the project " + project + ", which must come last, so nothing was done.\n";
    Launch alone({"-hide", project, "-drive", "o.iso", "-burn", "-exit"});
    EXPECT_EQ(alone.Status(), 1);
    EXPECT_THAT(alone.Errors(), HasSubstr("tolvane: -drive o.iso -burn -exit" + refusal));
    EXPECT_FALSE(FileExists(TestPath("o.iso")));

    Launch first = StartInstance();
    Launch handedOver({"-hide", "-clear", project, "-drive", TestPath("o.iso"), "-burn"});
    EXPECT_EQ(handedOver.Status(), 1);
    EXPECT_THAT(handedOver.Errors(), HasSubstr("tolvane: -drive " + TestPath("o.iso") + " -burn" + refusal));
    EXPECT_FALSE(FileExists(TestPath("o.iso")));

    // What the project takes the place of is named.
    const std::string dropped = WriteTestFile("x.txt", "x");
    Launch replacing({"-hide", "-type", "datacd", "-file", dropped, "-load", project});
    EXPECT_EQ(replacing.Status(), 0);
    EXPECT_THAT(replacing.Errors(),
                HasSubstr("tolvane: The project " + project + " replaces the compilation, which held " + dropped));
    // One that is no project replaces nothing, and does not say that it would.
    Launch invalid({"-hide", "-load", WriteTestFile("bad.tvp", "<TolvaneProject type=\"x\"/>")});
    EXPECT_EQ(invalid.Status(), 1);
    EXPECT_THAT(invalid.Errors(),
                AllOf(HasSubstr("This file is not a valid Tolvane Project."), Not(HasSubstr("replaces"))));
    Launch burn({"-hide", "-exit", "-drive", "o.iso", "-burn"});
    EXPECT_EQ(burn.Status(), 0) << burn.Errors();
    EXPECT_THAT(ListImage(TestPath("o.iso")), testing::ElementsAre("/a.txt"));
    EXPECT_EQ(first.Status(), 0);
}

std::string ReadCdText(const SimulatedDrive& drive)
{
    return RunTool(
        {"env", "-C", drive.PathOf(""), "cd-info", "--no-device-info", "--no-cddb", "--cue-file", "disc.cue"});
}

// The album of a project is its own: neither -clear nor the next run inherits it through the settings, and its CD-TEXT
// switch holds for its own disc. Only Session-At-Once, without which there is no CD-TEXT, is turned on for good.
TEST_F(CommandLine, AProjectsAlbumLivesWithItsCompilation)
{
    SetSetting("CDRecorder", "CDTEXT", "0");
    const SimulatedDrive first("A", "CD-R");
    const SimulatedDrive second("B", "CD-R");
    const std::string tone = MakeTone("tone.wav", 4);
    const std::string project = WriteTestFile(
        "album.tvp", FormatString(R"(<TolvaneProject type="0"><AlbumTitle>Project Album</AlbumTitle>)"
                                  R"(<AlbumArtist>Project Band</AlbumArtist><CD-TEXT>true</CD-TEXT>)"
                                  R"(<TrackList><Audiotrack file="%s" title="Song"/></TrackList></TolvaneProject>)",
                                  tone));
    Launch instance = StartInstance();
    Launch loading({"-hide", "-drive", first.Name(), "-burn", "-load", project});
    EXPECT_EQ(loading.Status(), 0) << loading.Errors();
    EXPECT_THAT(ReadCdText(first), AllOf(HasSubstr("Project Album"), HasSubstr("Project Band")));

    Launch cleared({"-hide", "-clear", "-type", "audio", "-drive", second.Name(), "-file", tone, "-burn"});
    EXPECT_EQ(cleared.Status(), 0) << cleared.Errors();
    EXPECT_THAT(ReadCdText(second), Not(HasSubstr("Project")));
    EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
    EXPECT_EQ(instance.Status(), 0);

    EXPECT_EQ(GetSetting("Settings", "AlbumTitle"), "");
    EXPECT_EQ(GetSetting("Settings", "AlbumArtist"), "");
    EXPECT_EQ(GetSetting("CDRecorder", "CDTEXT"), "0");
    EXPECT_EQ(GetSetting("CDRecorder", "SAO"), "1");
}

TEST_F(CommandLine, AHiddenRunNeedsNoDisplayWhateverTheVariablesSay)
{
    // A framebuffer or a DRM device that is not there, or is no such device; a platform that is not installed.
    const std::string kmsConfig = WriteTestFile("kms.json", FormatString(R"({"device": "%s"})", TestPath("card0")));
    const AbsentDisplay absent; // an X display that has gone
    const LStringMap gone[] = {
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", absent.Local()}},
        {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", absent.OverTcp()}},
        {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "gone"}},
        {{"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", "gone"}},
        {{"QT_QPA_PLATFORM", "eglfs"}, {"QT_QPA_EGLFS_KMS_CONFIG", kmsConfig}, {"QT_QPA_EGLFS_FB", TestPath("fb0")}},
        {{"QT_QPA_PLATFORM", "linuxfb:fb=" + TestPath("fb0")}},
        {{"QT_QPA_PLATFORM", "linuxfb:fb=/dev/null"}},
        {{"QT_QPA_PLATFORM", "nonsense"}},
        {{"QT_QPA_PLATFORM", "xcb;nonsense"}, {"DISPLAY", absent.Local()}},
    };
    for (const LStringMap& environment : gone) {
        const std::string& platform = environment.at("QT_QPA_PLATFORM");
        Launch hidden({"-hide", "-exit"}, environment);
        EXPECT_EQ(hidden.Status(), 0) << platform;
        EXPECT_FALSE(FileExists(GetPipePath("Tolvane"))) << platform;

        Launch shown({}, environment);
        EXPECT_EQ(shown.Status(), 1) << platform;
        EXPECT_THAT(shown.Errors(), HasSubstr("There is no display")) << platform;
    }
}

// A display of TCP that takes the connection and never says a word, as the far end of a tunnel that has gone quiet
// does. It lives as long as the object.
class SilentDisplay {
public:
    SilentDisplay()
    {
        for (int number = 90; number < 200 && m_number < 0; ++number) {
            m_socket = Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            const sockaddr_in address = LoopbackAddress(kFirstPort + number);
            if (bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                listen(m_socket.Get(), 16) == 0)
                m_number = number;
        }
        EXPECT_GE(m_number, 0) << "no port for a display";
    }

    LStringMap Environment() const { return {{"DISPLAY", FormatString("127.0.0.1:%d", m_number)}}; }

private:
    static constexpr int kFirstPort = 6000; // that of display 0
    Descriptor m_socket;
    int m_number = -1;
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A display of TCP that passes the first connection on to an X server and closes every later one at once, as a
// server starved under load may drop the connections that it cannot serve. It lives as long as the object.
class OneConnectionDisplay {
public:
    explicit OneConnectionDisplay(const XServer& server) : m_serverPath(server.SocketPath())
    {
        for (int number = 90; number < 200 && m_number < 0; ++number) {
            m_listener = Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            const sockaddr_in address = LoopbackAddress(kFirstPort + number);
            if (bind(m_listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                listen(m_listener.Get(), 16) == 0)
                m_number = number;
        }
        EXPECT_GE(m_number, 0) << "no port for a display";
        m_relay = std::thread([this] { Serve(); });
    }
    OneConnectionDisplay(const OneConnectionDisplay&) = delete;
    OneConnectionDisplay& operator=(const OneConnectionDisplay&) = delete;
    ~OneConnectionDisplay()
    {
        m_stop.Set();
        m_relay.join();
    }

    LStringMap Environment() const
    {
        return {{"DISPLAY", FormatString("127.0.0.1:%d", m_number)}, {"QT_QPA_PLATFORM", ""}};
    }
    int Served() const { return m_served; }
    int Dropped() const { return m_dropped; }

private:
    void Serve()
    {
        for (;;) {
            LPollSet ready(m_listener.Get());
            ready.Add(m_stop);
            ready.Wait();
            if (m_stop.IsSet())
                return;
            Descriptor client(accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client)
                continue;
            if (m_served > 0) {
                ++m_dropped;
                continue;
            }
            ++m_served;
            Descriptor server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, m_serverPath.c_str(), sizeof address.sun_path - 1);
            if (connect(server.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                Pass(client.Get(), server.Get());
        }
    }

    // Until either side hangs up.
    void Pass(int client, int server) const
    {
        for (;;) {
            LPollSet ready(client);
            ready.Add(server);
            ready.Add(m_stop);
            ready.Wait();
            if (m_stop.IsSet())
                return;
            for (const auto& [from, to] : {std::pair{client, server}, std::pair{server, client}}) {
                if (!ready.IsReady(from))
                    continue;
                char buffer[65536];
                const ssize_t count = read(from, buffer, sizeof buffer);
                if (count <= 0 || write(to, buffer, size_t(count)) != count)
                    return;
            }
        }
    }

    static constexpr int kFirstPort = 6000; // that of display 0
    const std::string m_serverPath;
    Descriptor m_listener;
    int m_number = -1;
    LSignalObject m_stop;
    std::atomic<int> m_served = 0;
    std::atomic<int> m_dropped = 0;
    std::thread m_relay;
};

// The program's own check of the display gets through, and the toolkit's connection after it does not. A hidden run
// does its job off screen; one that would show its window says that it has no display.
TEST_F(CommandLine, ADisplayThatServesOnlyTheFirstConnectionEndsNoRun)
{
    const XServer server;
    SimulatedDrive drive("A", "CD-R");
    const std::string file = WriteTestFile("a.txt", "content");
    {
        const OneConnectionDisplay display(server);
        Launch hidden({"-hide", "-type", "datacd", "-file", file, "-drive", drive.Name(), "-burn", "-exit"},
                      display.Environment());
        EXPECT_EQ(hidden.Status(), 0);
        EXPECT_THAT(hidden.Errors(), Not(HasSubstr("platform plugin")));
        EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/a.txt", "-i", drive.PathOf("disc.iso")}), "content");
        EXPECT_EQ(display.Served(), 1);
        EXPECT_GE(display.Dropped(), 1);
    }
    {
        const OneConnectionDisplay display(server);
        Launch shown({"-type", "datacd", "-file", file}, display.Environment());
        EXPECT_EQ(shown.Status(), 1);
        EXPECT_THAT(shown.Errors(), AllOf(HasSubstr("There is no display"), Not(HasSubstr("platform plugin"))));
        EXPECT_GE(display.Dropped(), 1);
    }
}

// A display that takes the connection and does not answer (a stopped server, a tunnel whose far end is gone) holds
// no launch: a hidden run burns without it, and one that would show its window says why it cannot.
TEST_F(CommandLine, ADisplayThatDoesNotAnswerHoldsNoLaunch)
{
    const SilentDisplay silent;
    XServer stopped;
    stopped.Stop();
    const std::pair<std::string, LStringMap> displays[] = {
        {"a display that says nothing", silent.Environment()},
        {"a stopped X server", stopped.Environment()},
    };
    const std::string folder = TestPath("d");
    WriteTestFile("d/a.txt", "content");
    for (const auto& [what, environment] : displays) {
        LStringMap launchEnvironment = environment;
        launchEnvironment.emplace("QT_QPA_PLATFORM", "");
        const auto start = std::chrono::steady_clock::now();
        Launch hidden({"-hide", "-type", "datadvd", "-file", folder, "-drive", "out.iso", "-burn", "-exit"},
                      launchEnvironment);
        EXPECT_EQ(hidden.Status(), 0) << what;
        EXPECT_LT(SecondsSince(start), 15) << what;
        EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/d/a.txt", "-i", TestPath("out.iso")}), "content") << what;
        DeleteFile(TestPath("out.iso"));

        const auto shownStart = std::chrono::steady_clock::now();
        Launch shown({"-type", "datadvd", "-file", folder}, launchEnvironment);
        EXPECT_EQ(shown.Status(), 1) << what;
        EXPECT_LT(SecondsSince(shownStart), 15) << what;
        EXPECT_THAT(shown.Errors(), HasSubstr("did not answer within 5 seconds, so there is no window to open."))
            << what;
    }
}

// A display that stops answering while a hidden run works lets it end all the same, on its own status.
TEST_F(CommandLine, AHiddenRunWhoseDisplayStopsAnsweringEnds)
{
    XServer display;
    SimulatedDrive drive("A", "CD-R");
    drive.Stall(SimulatedDrive::kWrite, 1);
    Launch run({"-hide", "-exit", "-type", "datacd", "-drive", drive.Name(), "-file", WriteTestFile("a.txt", "content"),
                "-burn"},
               display.Environment());
    ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));
    display.Stop();
    drive.ClearFaults();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Status(), 0) << run.Errors();
    EXPECT_LT(SecondsSince(start), 15);
    display.Resume();
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/a.txt", "-i", drive.PathOf("disc.iso")}), "content");
    EXPECT_FALSE(FileExists(GetPipePath("Tolvane")));
}

// Nothing else on a line with -version is looked at, -hide included, wherever the two stand, and it needs no display.
// A running instance is not asked: the version is that of the program that was launched.
TEST_F(CommandLine, VersionIsPrintedAndNothingElseIsDone)
{
    const std::string file = WriteTestFile("a.txt", "a");
    for (const LStringList& line : {LStringList{"-version", "-hide", "-exit", "-file", file},
                                    {"-VERSION", "-hide", "-exit", "-file", file},
                                    {"-hide", "-version"},
                                    {"-hide", "-file", file, "-Version"}}) {
        const std::string name = Join(line, " ");
        Launch alone(line, kNoDisplay);
        EXPECT_EQ(alone.Status(), 0) << name;
        EXPECT_EQ(alone.Output(), "Tolvane 15.00\n") << name;
        EXPECT_EQ(alone.Errors(), "") << name;
        EXPECT_FALSE(FileExists(GetPipePath("Tolvane"))) << name;
    }
    Launch first = StartInstance();
    for (const LStringList& line : {LStringList{"-version", "-hide", "-exit"}, {"-hide", "-exit", "-version"}}) {
        Launch run(line, kNoDisplay);
        EXPECT_EQ(run.Status(), 0) << line.back();
        EXPECT_EQ(run.Output(), "Tolvane 15.00\n") << line.back();
    }
    EXPECT_TRUE(first.IsRunning());
    EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
    EXPECT_EQ(first.Status(), 0);
}

// Nobody can cancel a hidden run but a signal: a job that it refuses says why, and not that it was cancelled.
TEST_F(CommandLine, AHiddenRunsRefusalGivesItsReasonAlone)
{
    SimulatedDrive small("A", "CD-R");
    small.InsertBlank("CD-R", 300); // 4 seconds
    SimulatedDrive scratched("B");
    WriteTestFile("old/old.txt", "old");
    RunTool({"genisoimage", "-quiet", "-J", "-o", TestPath("old.iso"), TestPath("old")});
    scratched.InsertImage("CD-R", TestPath("old.iso"));
    scratched.Fail(SimulatedDrive::kRead, 1, {SenseKey::MediumError, 0x11, 0});
    const std::string tone = MakeTone("tone.wav", 10);
    const std::string image = TestPath("out.iso");
    const std::string clip = MakeClip("v.mp4");
    // As a copy leaves it that lost its last bytes, from within the index of its sound on: FFmpeg refuses it.
    std::string cutIndex = ReadText(MakeClip("cut-index.mov", {.options = "-c:v prores_ks -c:a pcm_s16le"}));
    std::fill(cutIndex.begin() + ptrdiff_t(cutIndex.rfind("stsc") + 40), cutIndex.end(), '\0');
    const std::string damaged = WriteTestFile("cut-index.mov", cutIndex);
    const std::string longName = WriteTestFile(std::string(65, 'n') + ".txt", "n");
    const std::string noMenu =
        WriteVideoProject(CompilationType::VideoDvd, clip, "gradient", TestPath("no-background.png"));
    const struct {
        LStringList line;
        std::string reason;
        std::string tempFolder;
    } cases[] = {
        {{"-type", "datacd", "-drive", image, "-burn"}, "There are no files in the list to burn"},
        {{"-type", "audio", "-drive", image, "-file", tone, "-burn"},
         "does not support writing Audio CDs to an image file."},
        {{"-type", "audio", "-drive", small.Name(), "-file", tone, "-burn"},
         "are longer than a CD holds (0:00:04), so nothing was written."},
        {{"-drive", small.Name(), "-isocreate", TestPath("copy.iso")}, "The source disc is blank"},
        {{"-drive", scratched.Name(), "-isocreate", TestPath("copy.iso")},
         "The disc cannot be read - its file system cannot be read"},
        {{"-type", "datacd", "-drive", image, "-file", longName, "-burn"},
         "The following names are too long to be compatible with the ISO/Joliet file system."},
        {{"-drive", image, "-burn", "-load", noMenu},
         "The disc menu could not be built from its template, so nothing was written"},
        {{"-type", "videodvd", "-drive", image, "-file", clip, "-burn"}, "does not exist", TestPath("no-folder")},
        {{"-type", "videodvd", "-drive", image, "-file", damaged, "-burn"}, "The file " + damaged + " is damaged"},
    };
    for (const auto& [line, reason, tempFolder] : cases) {
        SetSetting("Settings", "TempFolder", tempFolder);
        LStringList arguments{"-hide", "-exit"};
        arguments.insert(arguments.end(), line.begin(), line.end());
        Launch run(arguments, kNoDisplay);
        EXPECT_EQ(run.Status(), 1) << reason;
        const std::string errors = run.Errors();
        EXPECT_THAT(errors, HasSubstr(reason));
        EXPECT_THAT(errors, Not(HasSubstr("cancelled"))) << reason;
        EXPECT_FALSE(small.WasAskedToRecord()) << reason;
        EXPECT_FALSE(FileExists(image)) << reason;
        EXPECT_FALSE(FileExists(TestPath("copy.iso"))) << reason;
    }
}

// A project of one track at 44.1 kHz, whose one clip begins `offset` seconds in and takes that many frames of `alias`.
std::string WriteAudacityProject(const std::string& name, const std::string& alias, const std::string& offset,
                                 int aliasFrames)
{
    return WriteTestFile(name, FormatString(R"(<?xml version="1.0" standalone="no" ?>
<project xmlns="http://audacity.sourceforge.net/xml/" projname="%s_data" rate="44100.0">
 <wavetrack rate="44100"><waveclip offset="%s"><sequence><waveblock start="0">
  <pcmaliasblockfile aliasfile="%s" aliasstart="0" aliaslen="%d" aliaschannel="0"/>
 </waveblock></sequence></waveclip></wavetrack>
</project>)",
                                            GetFileTitle(name).c_str(), offset.c_str(), alias.c_str(), aliasFrames));
}

// An Audacity project is held to the checks of the recordings that it names, as they would be given on their own, and
// to the length that it states, before anything of its sound is written: a line that cannot burn it says why at once.
TEST_F(CommandLine, AnAudacityProjectThatCannotBeBurnedIsRefusedBeforeItsSoundIsWritten)
{
    SimulatedDrive drive("A", "CD-R");
    RunTool({"sox", "-r", "44100", "-c", "2", "-b", "16", "-n", TestPath("take.wav"), "synth", "200000s", "pinknoise"});
    RunTool({"flac", "-s", "-b", "4096", "-o", TestPath("good.flac"), TestPath("take.wav")});
    LByteBuffer bytes = ReadBytes(TestPath("good.flac"));
    bytes[bytes.size() * 3 / 4] ^= 0x55; // far after the frames that the project takes
    const std::string damaged = WriteTestFile("damaged.flac", bytes);
    const auto project = [](const std::string& name, const std::string& alias, const char* offset) {
        return WriteAudacityProject(name, alias, offset, 150000);
    };
    const std::string withDamaged = project("damaged.aup", damaged, "0.0");
    const std::string tooLong = project("long.aup", TestPath("good.flac"), "10000");
    std::string crowded = ReadText(project("crowded.aup", TestPath("good.flac"), "0.0"));
    const size_t track = crowded.find(" <wavetrack");
    const std::string one = crowded.substr(track, crowded.find("</project>") - track);
    for (int more = 1; more < 300; ++more)
        crowded.insert(track, one);
    WriteTestFile("crowded.aup", crowded);
    const struct {
        std::string project;
        int status;
        std::string said;
    } cases[] = {
        {withDamaged, 1,
         "The file " + withDamaged + " is damaged, so this command line fails and nothing is written: " + damaged +
             ", which it names, is damaged"},
        {tooLong, 1, "The tracks, 2:46:43, are longer than a CD holds (1:19:58), so nothing was written."},
        {TestPath("crowded.aup"), 1,
         "The file " + TestPath("crowded.aup") +
             " cannot be burned: it has 300 tracks that are heard, and at most 256 can be mixed."},
        {project("whole.aup", TestPath("good.flac"), "0.0"), 0, ""},
    };
#ifdef __SANITIZE_ADDRESS__
    const Place limited{};
#else
    const Place limited{.addressSpaceKb = 2'000'000};
#endif
    for (const auto& [path, status, said] : cases) {
        drive.InsertBlank("CD-R");
        Launch run({"-hide", "-exit", "-type", "audio", "-file", path, "-drive", drive.Name(), "-burn"}, kNoDisplay,
                   limited);
        EXPECT_EQ(run.Status(), status) << path;
        const std::string errors = run.Errors();
        EXPECT_THAT(errors, HasSubstr(said)) << path;
        EXPECT_THAT(errors, Not(HasSubstr("cannot be opened as an audio file"))) << path;
        EXPECT_EQ(drive.WasAskedToRecord(), status == 0) << path;
        EXPECT_THAT(ListTree(GetCachesFolder()), testing::IsEmpty()) << path;
    }
}

// A hidden line that burns to a disc that it cannot change holds a project to what that disc holds beside the tracks
// before it, and refuses the line as its burn would, before any of the project's sound is rendered: under a limit of
// 3 MB on the files that it writes, which 18 seconds of the rendered sound pass. A line that does not burn holds it to
// what any CD holds.
TEST_F(CommandLine, AHiddenBurnRefusesAProjectThatItsDiscCannotHoldBeforeRenderingIt)
{
    SimulatedDrive drive("A", "CD-R");
    const std::string take = MakeTone("take.wav", 1);
    // One second of sound that ends that many seconds in.
    const auto project = [&](const std::string& name, int seconds) {
        return WriteAudacityProject(name, take, IntToString(seconds - 1), 44100);
    };
    const std::string tone = MakeTone("tone.wav", 30);
    const std::string hours = project("hours.aup", 2 * 3600);
    const struct {
        LStringList files;
        bool burns;
        int status;
        std::string said;
    } cases[] = {
        {{project("long.aup", 60)},
         true,
         1,
         "The tracks, 0:01:00, are longer than a CD holds (0:00:40), so nothing was written."},
        {{tone, project("beside.aup", 20)},
         true,
         1,
         "The tracks, 0:00:52, are longer than a CD holds (0:00:40), so nothing was written."},
        {{hours},
         false,
         0,
         "The file " + hours + " cannot be burned: its sound is 2:00:00 long, longer than a CD holds (1:39:58)."},
        // The last, since the drive then stays asked to record.
        {{project("short.aup", 15)}, true, 0, ""},
    };
#ifdef __SANITIZE_ADDRESS__
    const std::string limits = R"(ulimit -f 3072 && exec "$0" "$@")";
#else
    const std::string limits = R"(ulimit -f 3072 -v 2000000 && exec "$0" "$@")";
#endif
    for (const auto& [files, burns, status, said] : cases) {
        drive.InsertBlank("CD-R", 40 * 75);
        LStringList line{"-hide", "-exit", "-type", "audio", "-drive", drive.Name()};
        for (const std::string& file : files)
            line.insert(line.end(), {"-file", file});
        if (burns)
            line.push_back("-burn");
        Launch run(line, kNoDisplay, {.shell = limits});
        EXPECT_EQ(run.Status(), status) << files.back();
        const std::string errors = run.Errors();
        EXPECT_THAT(errors, HasSubstr(said)) << files.back();
        EXPECT_EQ(drive.WasAskedToRecord(), burns && status == 0) << files.back();
        EXPECT_THAT(ListTree(GetCachesFolder()), testing::IsEmpty()) << files.back();
    }
}

// A misspelt switch would otherwise be a path that cannot be added, and the line would do nothing with status 0.
TEST_F(CommandLine, AMisspeltSwitchFailsTheLineButAFileNamedLikeASwitchIsAdded)
{
    const std::string file = WriteTestFile("a.txt", "a");
    for (const std::string_view misspelt : {"-brun", "--burn", "-"}) {
        Launch run({"-hide", "-exit", "-type", "datacd", "-drive", "out.iso", "-file", file, std::string(misspelt)});
        EXPECT_EQ(run.Status(), 1) << misspelt;
        EXPECT_THAT(run.Errors(),
                    HasSubstr(FormatString("tolvane: %s: unknown switch, so nothing was done.\n", misspelt)));
        EXPECT_FALSE(FileExists(TestPath("out.iso"))) << misspelt;
    }

    WriteTestFile("-b.txt", "b"); // in the folder of the launch
    Launch named({"-hide", "-exit", "-type", "datacd", "-drive", "out.iso", "-b.txt", "-burn"});
    EXPECT_EQ(named.Status(), 0) << named.Errors();
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::ElementsAre("/-b.txt"));
}

// VNC would serve the windows of a hidden run to anyone who can reach this machine, and asks for no password.
TEST_F(CommandLine, AHiddenRunOpensNoVncServer)
{
    const int port = FindFreePort();
    Launch first = StartInstance({}, {{"QT_QPA_PLATFORM", FormatString("vnc:port=%d", port)}});
    EXPECT_EQ(Launch({"-hide"}).Status(), 0); // the instance has set up its windows
    EXPECT_FALSE(AcceptsConnections(port));

    // It draws off screen, so it has no window to show.
    Launch shown({"-file", WriteTestFile("a.txt", "a")}, kNoDisplay);
    EXPECT_EQ(shown.Status(), 1);
    EXPECT_THAT(shown.Errors(), HasSubstr("running without a display"));
    EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
    EXPECT_EQ(first.Status(), 0);
}

TEST_F(CommandLine, NamesReachTheTerminalWithTheirControlCharactersEscaped)
{
    // A line break in a name is no line of the message: the name stays one piece.
    const std::string fifo = TestPath("fifo\x1b[31mRED\a\ntolvane: done");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Launch run({"-hide", "-exit", "-file", fifo, "-list", TestPath("list\nof names")});
    EXPECT_EQ(run.Status(), 0);
    const std::string errors = run.Errors();
    EXPECT_THAT(errors, HasSubstr("tolvane: Skipped " + TestPath("fifo\\x1b[31mRED\\x07\\x0atolvane: done") +
                                  ": not a file or a folder\n"));
    EXPECT_THAT(errors, HasSubstr("tolvane: Skipped " + TestPath("list\\x0aof names") +
                                  ": the list cannot be read: No such file or directory\n"));
    EXPECT_THAT(errors, AllOf(Not(HasSubstr("\x1b")), Not(HasSubstr("\a"))));
    EXPECT_EQ(std::ranges::count(errors, '\n'), 2) << errors;

    // A tab, the controls that turn the text round, and a backslash, so that "\x1b" as text reads apart from the
    // character.
    const std::string disguised = TestPath("tab\there\\x1b \u202eexe.txt\u2066");
    ASSERT_EQ(mkfifo(disguised.c_str(), 0600), 0);
    Launch second({"-hide", "-exit", "-file", disguised});
    EXPECT_EQ(second.Status(), 0);
    const std::string secondErrors = second.Errors();
    EXPECT_THAT(secondErrors, HasSubstr("tolvane: Skipped " + TestPath("tab\\x09here\\x5cx1b \\u202eexe.txt\\u2066") +
                                        ": not a file or a folder\n"));
    EXPECT_THAT(secondErrors, AllOf(Not(HasSubstr("\t")), Not(HasSubstr("\u202e")), Not(HasSubstr("\u2066"))));

    // So is a value of the line.
    Launch label({"-hide", "-exit", "-label", "A\nB"});
    EXPECT_EQ(label.Status(), 1);
    const std::string labelErrors = label.Errors();
    EXPECT_THAT(labelErrors, HasSubstr("tolvane: -label A\\x0aB: a disc label must not hold control characters"));
    EXPECT_EQ(std::ranges::count(labelErrors, '\n'), 1) << labelErrors;
}

// Every message that names a file, a drive or a label: the name comes through escaped, so it cannot forge a line of
// its own, nor pass for a control character.
TEST_F(CommandLine, EveryMessageThatHoldsANameEscapesIt)
{
    const std::string name = "n\ntolvane: forged\\x1b\x1b";
    const std::string escaped = "n\\x0atolvane: forged\\x5cx1b\\x1b";
    for (const std::string_view extension : {".mp3", ".wav", ".mp4", ".txt"})
        WriteTestFile(name + std::string(extension), std::string(5000, '\x55'));
    const std::string file = WriteTestFile("a.txt", "a");
    const std::string emptyProject = WriteTestFile("p.tvp", "<TolvaneProject/>");
    const std::pair<LStringList, std::string> cases[] = {
        {{"-load", TestPath(name + ".tvp")}, "File does not exist: " + TestPath(escaped)},
        {{"-type", "datacd", "-file", file, "-drive", TestPath("gone/" + name + ".iso"), "-burn"},
         "The image file cannot be written - " + TestPath("gone/" + escaped)},
        {{"-isowrite", TestPath(name + ".gone.iso"), "-drive", "o.iso"},
         "The image file cannot be read - " + TestPath(escaped)},
        {{"-copy", name}, "No drive is selected - no drive is named " + escaped},
        {{"-drive", name, "-erase"}, "There is no drive named \"" + escaped},
        {{"-type", "videodvd", "-file", TestPath(name + ".wav")},
         "Audio files cannot be added to a Video DVD, file \"" + TestPath(escaped)},
        {{"-type", "videodvd", "-file", TestPath(name + ".txt")},
         "Only video files can be added to a Video DVD, file \"" + TestPath(escaped)},
        {{"-type", "videodvd", "-file", TestPath(name + ".mp4")},
         "This does not appear to be a valid video file: " + TestPath(escaped)},
        {{"-type", "audio", "-file", TestPath(name + ".mp3")}, "The file " + TestPath(escaped)},
        {{"-type", "datacd", "-file", TestPath(name + ".txt"), "-load", emptyProject},
         "replaces the compilation, which held " + TestPath(escaped)},
        {{"-file", TestPath(name)}, "Skipped " + TestPath(escaped)},
        {{"-label", name}, "-label " + escaped},
        {{"-" + name}, "-" + escaped + ": unknown switch"},
    };
    for (auto [line, expected] : cases) {
        line.insert(line.begin(), {"-hide", "-exit"});
        Launch run(line);
        EXPECT_NE(run.Status(), -1);
        const std::string errors = run.Errors();
        EXPECT_THAT(errors, HasSubstr(expected)) << line[2];
        EXPECT_THAT(errors, AllOf(Not(HasSubstr("\ntolvane: forged")), Not(HasSubstr("\x1b")))) << line[2];
    }
}

// A name of megabytes, as a project can hold one, is cut in its middle; so is one that the project writes in UTF-16.
TEST_F(CommandLine, AMessageHoldsAtMostAFewKilobytesOfAName)
{
    const auto project = [](const std::string& name) {
        return FormatString(R"(<TolvaneProject type="3"><File name="a">%s</File></TolvaneProject>)", name);
    };
    const std::string wide =
        WriteTestFile("wide.txt", R"(<?xml version="1.0" encoding="UTF-16"?>)" +
                                      project("/start" + std::string(21 << 20, 'x') + "\u00e4\u20ac/x/end.txt"));
    RunTool({"iconv", "-f", "UTF-8", "-t", "UTF-16", wide, "-o", TestPath("wide.tvp")});
    const std::pair<std::string, std::string> projects[] = {
        {WriteTestFile("long.tvp", project("/start" + std::string(63 << 20, 'x') + "/end.txt")),
         "[... 66056206 bytes left out ...]xxx"},
        {TestPath("wide.tvp"), " bytes left out ...]xxx"},
    };
    for (const auto& [path, mark] : projects) {
        Launch run({"-hide", "-exit", "-load", path});
        EXPECT_NE(run.Status(), -1);
        const std::string errors = run.Errors();
        EXPECT_LT(errors.size(), 3 * kMostNameBytes) << path;
        EXPECT_THAT(errors, AllOf(HasSubstr("Skipped /startxxx"), HasSubstr(mark), HasSubstr("x/end.txt\n"))) << path;
    }
}

size_t CountEntries(const std::string& folder)
{
    return LDirectoryIterator(folder, "*").Names().size();
}

TEST_F(CommandLine, ALaunchWhoseInstanceEndsDuringItsLineFailsAndSaysWhy)
{
    const std::string file = WriteTestFile("a.txt", "a");
    const std::pair<int, std::string_view> cases[] = {
        {SIGKILL, "Tolvane ended before it carried out this command line."},
        {SIGTERM, "Tolvane was asked to end before it finished this command line."},
    };
    for (const auto& [signal, text] : cases) {
        SimulatedDrive drive("A", "CD-R");
        drive.Stall(SimulatedDrive::kWrite, 1);
        Launch first = StartInstance();
        Launch second({"-hide", "-drive", drive.Name(), "-type", "datacd", "-file", file, "-burn"});
        ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));
        first.SendSignal(signal);
        EXPECT_EQ(first.Status(), 128 + signal);
        EXPECT_EQ(second.Status(), 1) << signal;
        EXPECT_THAT(second.Errors(), HasSubstr(text)) << signal;
    }
}

// The running instance has a current folder of its own, and the same relative name there is another file.
TEST_F(CommandLine, RelativePathsInAHandedOverListAreTheLaunchsOwn)
{
    ASSERT_TRUE(CreateFolderRecursive(TestPath("other")));
    WriteTestFile("other/same.txt", "the instance's");
    WriteTestFile("same.txt", "the launch's");
    WriteTestFile("list.txt", "same.txt\n");
    Launch first = StartInstance({}, {}, {.folder = TestPath("other")});
    Launch second({"-hide", "-type", "datacd", "-drive", "out.iso", "-list", "list.txt", "-burn", "-exit"});
    EXPECT_EQ(second.Status(), 0) << second.Errors();
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/same.txt", "-i", TestPath("out.iso")}), "the launch's");
    EXPECT_EQ(first.Status(), 0);
}

// A list from a pipe can be read only once, and only by the launch, which reads it also for a running instance.
TEST_F(CommandLine, AListCanComeFromAPipe)
{
    WriteTestFile("a.txt", "a");
    ASSERT_TRUE(CreateFolderRecursive(TestPath("other")));
    const std::string other = WriteTestFile("other/b.txt", "b");
    const std::string lines = FormatString(R"(printf '%%s\n' a.txt '' %s)", other);
    const std::string ways[] = {
        lines + R"( | exec "$0" "$@" -list /dev/stdin)",
        lines + R"( | exec "$0" "$@" -list -)",
        R"(exec "$0" "$@" -list <()" + lines + ")",
    };
    for (const bool handedOver : {false, true}) {
        std::optional<Launch> instance;
        if (handedOver)
            instance.emplace(StartInstance({}, {}, {.folder = TestPath("other")}));
        for (const std::string& way : ways) {
            ASSERT_TRUE(!FileExists(TestPath("out.iso")) || DeleteFile(TestPath("out.iso")));
            LStringList line = {"-hide", "-clear", "-type", "datacd", "-drive", "out.iso", "-burn"};
            if (!handedOver)
                line.push_back("-exit");
            Launch run(line, {}, {.shell = way});
            EXPECT_EQ(run.Status(), 0) << way << run.Errors();
            EXPECT_THAT(ListImage(TestPath("out.iso")), testing::UnorderedElementsAre("/a.txt", "/b.txt")) << way;
        }
        if (instance) {
            EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
            EXPECT_EQ(instance->Status(), 0);
        }
    }
    // The copies of the lists are gone with the launches.
    EXPECT_THAT(LDirectoryIterator(GetCachesFolder(), "list*").Names(), testing::IsEmpty());
}

// What a line or a file names may be a pipe that nobody writes to, or a device without end: it is refused by name at
// once, by a launch and by an instance that it is handed to, which goes on to take later lines.
TEST_F(CommandLine, NoFileThatALineOrAFileNamesCanHoldTheProgram)
{
    const std::string fifo = TestPath("fifo.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string project = WriteTestFile("alias.aup", R"(<?xml version="1.0" standalone="no" ?>
<project xmlns="http://audacity.sourceforge.net/xml/" projname="alias_data" rate="44100.0">
 <wavetrack rate="44100"><waveclip offset="0.0"><sequence><waveblock start="0">
  <pcmaliasblockfile aliasfile=")" + fifo + R"(" aliasstart="0" aliaslen="44100" aliaschannel="0"/>
 </waveblock></sequence></waveclip></wavetrack>
</project>)");
    const std::pair<LStringList, std::string> cases[] = {
        {{"-type", "audio", "-file", project}, fifo + ", which it names, cannot be read: it is not a regular file"},
        {{"-type", "data", "-list", "/dev/zero"},
         "Skipped /dev/zero: the list cannot be read: it is not a regular file"},
    };
#ifdef __SANITIZE_ADDRESS__
    const Place limited{}; // the sanitizer's shadow takes more address space than any limit
#else
    const Place limited{.addressSpaceKb = 2'000'000};
#endif
    for (const bool handedOver : {false, true}) {
        std::optional<Launch> instance;
        if (handedOver)
            instance.emplace(StartInstance({}, {}, limited));
        for (const auto& [arguments, error] : cases) {
            LStringList line = {"-hide", "-clear"};
            line.insert(line.end(), arguments.begin(), arguments.end());
            if (!handedOver)
                line.push_back("-exit");
            const auto start = std::chrono::steady_clock::now();
            Launch run(line, {}, limited);
            EXPECT_EQ(run.Status(), 0) << error;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << error;
            if (!handedOver)
                EXPECT_THAT(run.Errors(), HasSubstr(error));
            else
                EXPECT_TRUE(instance->WaitForErrors(error)) << error;
        }
        if (instance) {
            EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
            EXPECT_EQ(instance->Status(), 0);
        }
    }
}

// Many arguments, a long path, and short relative paths that a deep folder makes long.
TEST_F(CommandLine, AnyLineThatRunsAloneCanBeHandedOver)
{
    const std::string folder = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
    const std::string deep = TestPath(folder);
    LStringList line = {"-hide", "-type", "datacd", "-drive", TestPath("out.iso"), "-burn", "-exit"};
    LStringList expected;
    for (int index = 0; index < 150; ++index) {
        const std::string name = FormatString("%03d.txt", index);
        WriteTestFile(PathCombine(folder, name), "x");
        line.insert(line.end(), {"-file", name});
        expected.push_back("/" + name);
    }
    const std::string longPath = WriteTestFile(PathCombine(folder, std::string(60, 'l')), "x");
    line.insert(line.end(), {"-file", longPath});
    expected.push_back("/" + std::string(60, 'l'));
    ASSERT_GT(longPath.size(), 328u);

    Launch first = StartInstance();
    Launch second(line, {}, {.folder = deep});
    EXPECT_EQ(second.Status(), 0) << second.Errors();
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::UnorderedElementsAreArray(expected));
    EXPECT_EQ(first.Status(), 0);
}

TEST_F(CommandLine, IdleConnectionsHoldNeitherTheInstanceNorItsThreads)
{
    Launch first = StartInstance();
    // Those that the instance does not take fill the backlog, and the rest are refused.
    std::vector<Descriptor> idle;
    for (int attempt = 0; attempt < 2000 && idle.size() < 400; ++attempt) {
        if (Descriptor peer = ConnectPipe("Tolvane"))
            idle.push_back(std::move(peer));
        else
            LPollSet().Wait(1);
    }
    const std::string process = FormatString("/proc/%d/", first.Id());
    EXPECT_LT(CountEntries(process + "task"), 100u);

    // Each is dropped after a few seconds, and the instance takes lines again.
    for (const Descriptor& peer : idle) {
        EXPECT_TRUE(WaitUntil([&] {
            char byte = 0;
            return LPollSet(peer.Get()).Wait(0) && recv(peer.Get(), &byte, 1, 0) <= 0;
        }));
    }
    idle.clear();
    Launch second({"-hide", "-type", "datacd", "-drive", "out.iso", "-file", WriteTestFile("a.txt", "a"), "-burn"});
    EXPECT_EQ(second.Status(), 0) << second.Errors();
    EXPECT_LT(CountEntries(process + "fd"), 100u);

    first.SendSignal(SIGTERM);
    EXPECT_EQ(first.Status(), 128 + SIGTERM);
}

// What a peer of the same user can send: the block that says that the whole line follows, and the length of that.
Descriptor AnnounceLine(uint32_t length, bool waitForRoom = true)
{
    constexpr size_t kFieldSize = 260;
    constexpr size_t kBlockSize = 4 + 128 * kFieldSize;
    constexpr std::string_view kMark = "Tolvane: the whole line follows";
    LByteBuffer bytes(kBlockSize + sizeof length);
    bytes[0] = 1;
    std::ranges::copy(kMark, bytes.begin() + kBlockSize - kFieldSize);
    std::memcpy(&bytes[kBlockSize], &length, sizeof length);
    Descriptor peer;
    if (!WaitUntil([&] { return bool(peer = ConnectPipe("Tolvane")) || !waitForRoom; }) || !peer)
        return {};
    LSilentTaskContext task;
    if (SendAll(task, peer.Get(), bytes, 10'000) != TaskResult::Done)
        return {};
    return peer;
}

std::string ReadStatusLine(const std::string& process, std::string_view key)
{
    const std::string status = ReadTextFileUtf8(process + "status").value_or("");
    for (const std::string_view line : SplitLines(status)) {
        if (line.starts_with(key))
            return std::string(line);
    }
    return {};
}

long ReadKilobytes(const std::string& process, std::string_view key)
{
    const std::string line = ReadStatusLine(process, key);
    return line.empty() ? -1 : std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
}

bool HasConnected(const Launch& launch)
{
    // Its socket comes a moment before it catches the signals that it tells the instance of.
    const std::string caught = ReadStatusLine(FormatString("/proc/%d/", launch.Id()), "SigCgt:");
    if (caught.empty() || ((std::strtoull(caught.c_str() + 7, nullptr, 16) >> (SIGINT - 1)) & 1) == 0)
        return false;
    const std::string folder = FormatString("/proc/%d/fd", launch.Id());
    return std::ranges::any_of(LDirectoryIterator(folder, "*").Names(), [&](const std::string& name) {
        char target[64] = {};
        return readlink(PathCombine(folder, name).c_str(), target, sizeof target - 1) > 0 &&
               std::string_view(target).starts_with("socket:");
    });
}

// Peers that announce far more than they send, or send it, cost the instance only what has come, within one budget.
TEST_F(CommandLine, AHandOverCannotExhaustTheInstancesMemory)
{
    constexpr uint32_t kLargestLine = 1 << 24;
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's shadow takes more address space than any limit; its quarantine holds what was freed.
    constexpr int kAddressSpaceKb = 0;
    constexpr long kMostPeakKb = 1'000'000;
#else
    constexpr int kAddressSpaceKb = 2'000'000;
    constexpr long kMostPeakKb = 400'000;
#endif
    Launch first = StartInstance({}, {}, {.addressSpaceKb = kAddressSpaceKb});
    const std::string process = FormatString("/proc/%d/", first.Id());
    std::vector<Descriptor> idle;
    // Those past the few that are served at once wait in the backlog, or are refused.
    for (int index = 0; index < 64; ++index) {
        if (Descriptor peer = AnnounceLine(kLargestLine, index < 32))
            idle.push_back(std::move(peer));
    }
    EXPECT_GE(idle.size(), 32u);

    // Eight send whole lines of garbage paths at once.
    std::string garbage = std::string("/") + '\0' + "tolvane" + '\0';
    while (garbage.size() < kLargestLine - 200)
        garbage += "/nonexistent/" + std::string(180, 'g') + '\0';
    garbage.resize(kLargestLine - 1, 'x');
    garbage += '\0';
    std::vector<std::future<std::string>> senders;
    for (int index = 0; index < 8; ++index) {
        senders.push_back(std::async(std::launch::async, [&] {
            Descriptor peer = AnnounceLine(uint32_t(garbage.size()));
            LSilentTaskContext task;
            if (!peer)
                return std::string("not taken");
            SendAll(task, peer.Get(), AsBytes(garbage), 30'000);
            fcntl(peer.Get(), F_SETFL, fcntl(peer.Get(), F_GETFL) & ~O_NONBLOCK);
            return ReadUntilEnd(peer.Get());
        }));
    }
    for (auto& sender : senders)
        EXPECT_THAT(sender.get(), testing::AnyOf(HasSubstr("too many command lines at once"), HasSubstr("arguments")));
    EXPECT_TRUE(first.IsRunning());
    EXPECT_LT(ReadKilobytes(process, "VmHWM:"), kMostPeakKb);
    EXPECT_LT(CountEntries(process + "task"), 32u);

    // The next launch is served once the idle ones have been dropped, and its line runs as it should.
    Launch second({"-hide", "-type", "datacd", "-drive", "out.iso", "-file", WriteTestFile("a.txt", "a"), "-burn"});
    EXPECT_EQ(second.Status(), 0) << second.Errors();
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::ElementsAre("/a.txt"));
    first.SendSignal(SIGTERM);
    EXPECT_EQ(first.Status(), 128 + SIGTERM);
}

// As from the desktop: a plain launch, or one that opens a file, shows the window of the instance and ends with 0.
TEST_F(CommandLine, ALaunchWithoutHideShowsTheRunningWindowAndEndsWithZero)
{
    Launch first = StartInstance();
    for (const LStringList& line : {LStringList{}, LStringList{""}, LStringList{"-show"}}) {
        Launch plain(line);
        EXPECT_EQ(plain.Status(), 0) << plain.Errors();
        EXPECT_EQ(plain.Errors(), "");
    }
    EXPECT_EQ(Launch({MakeTone("a.wav", 1)}).Status(), 0);
    // The window is shown with the file in it: a script may no longer change it.
    Launch script({"-hide", "-clear"});
    EXPECT_EQ(script.Status(), 1);
    EXPECT_THAT(script.Errors(), HasSubstr("open with a compilation in its window"));
    first.SendSignal(SIGTERM);
    EXPECT_EQ(first.Status(), 128 + SIGTERM);
}

// Only what an instance says counts: one that is stopped and then killed has carried out nothing.
TEST_F(CommandLine, ALaunchWhoseInstanceIsKilledBeforeItAnswersFails)
{
    Launch first = StartInstance();
    first.SendSignal(SIGSTOP);
    Launch second({"-hide", "-type", "datacd", "-drive", "out.iso", "-file", WriteTestFile("a.txt", "a"), "-burn"});
    ASSERT_TRUE(WaitUntil([&] { return HasConnected(second); }));
    first.SendSignal(SIGKILL);
    EXPECT_EQ(first.Status(), 128 + SIGKILL);
    EXPECT_EQ(second.Status(), 1);
    EXPECT_THAT(second.Errors(), HasSubstr("Tolvane ended before it carried out this command line."));
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

// With fewer descriptors allowed than it holds open, even below its standard streams, or with none, one, two or a few
// left, the instance refuses every line, -exit too, and takes lines again once it has descriptors.
TEST_F(CommandLine, AnInstanceShortOfDescriptorsSaysSoAndNeverHangs)
{
    Launch first = StartInstance();
    // The instance listens before its toolkit is up, which needs descriptors of its own: a line answered shows that it
    // is up.
    EXPECT_EQ(Launch({"-hide"}).Status(), 0);
    const std::string process = FormatString("/proc/%d/", first.Id());
    const auto limit = [&](size_t files) {
        RunTool({"prlimit", "--pid", std::to_string(first.Id()), FormatString("--nofile=%zu:", files)});
    };
    const auto refusesAt = [&](size_t files) {
        limit(files);
        for (const LStringList& line : {LStringList{"-hide", "-type", "datacd", "-drive", "out.iso", "-file",
                                                    WriteTestFile("a.txt", "a"), "-burn"},
                                        LStringList{"-hide", "-exit"}}) {
            Launch second(line);
            EXPECT_EQ(second.Status(), 1) << files << " " << line.back();
            EXPECT_THAT(second.Errors(), HasSubstr(FormatString("too many files open to carry out this command line "
                                                                "(Too many open files; ulimit -n allows it %zu)",
                                                                files)))
                << line.back();
        }
        EXPECT_FALSE(FileExists(TestPath("out.iso"))) << files;
        EXPECT_TRUE(first.IsRunning()) << files;
    };
    // Below what it holds open first. Launches that it could not take in have seen for themselves that it cannot; their
    // lines are not carried out once it can, and it has its reserve again for the lines that follow.
    for (const size_t files : {8, 2})
        refusesAt(files);
    limit(1000);
    EXPECT_EQ(Launch({"-hide"}).Status(), 0);
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
    for (const size_t free : {0, 1, 2, 8})
        refusesAt(CountEntries(process + "fd") + free);
    limit(1000);
    EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
    EXPECT_EQ(first.Status(), 0);
}

// The launch that waits for a burn ends by its signal, and the burn ends with it, as it would in a run of its own.
TEST_F(CommandLine, ALaunchEndedBySignalEndsItsLineInTheInstance)
{
    SimulatedDrive drive("A", "CD-R");
    drive.Stall(SimulatedDrive::kWrite, 1);
    Launch first = StartInstance();
    Launch second({"-hide", "-drive", drive.Name(), "-type", "datacd", "-file", WriteTestFile("a.txt", "a"), "-burn"});
    ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));
    second.SendSignal(SIGTERM);
    EXPECT_EQ(second.Status(), 128 + SIGTERM);
    EXPECT_THAT(second.Errors(), HasSubstr("SIGTERM ended this launch, so the running Tolvane ended its command line"));
    // The instance is no longer busy with the burn.
    Launch third({"-hide", "-exit"});
    EXPECT_EQ(third.Status(), 0) << third.Errors();
    EXPECT_EQ(first.Status(), 0);
}

// A line that waits behind other work is dropped when its launch goes first.
TEST_F(CommandLine, ALineWhoseLaunchHasGoneIsNeverCarriedOut)
{
    Launch first = StartEncodingALongProject();
    Launch second({"-hide", "-type", "datacd", "-drive", "b.iso", "-file", WriteTestFile("b.txt", "b"), "-burn"});
    ASSERT_TRUE(WaitUntil([&] { return HasConnected(second); }));
    second.SendSignal(SIGINT);
    EXPECT_EQ(second.Status(), 128 + SIGINT);
    EXPECT_THAT(second.Errors(), HasSubstr("SIGINT ended its launch first, so nothing was done"));
    EXPECT_EQ(first.Status(), 0);
    EXPECT_TRUE(FileExists(TestPath("a.iso")));
    EXPECT_FALSE(FileExists(TestPath("b.iso")));
}

// The end of what the line printed says how it ended.
TEST_F(CommandLine, ALongAnswerKeepsItsEndAndSaysWhatWasLeftOut)
{
    Launch first = StartInstance({}, {}, {.readErrors = false});
    LStringList line = {"-hide", "-type", "datacd", "-drive", "out.iso"};
    for (int index = 0; index < 5000; ++index)
        line.insert(line.end(), {"-file", FormatString("/missing/%04d-%s", index, std::string(40, 'm'))});
    line.push_back("-burn");
    Launch second(line);
    const std::string errors = second.Errors(); // more than a pipe holds
    EXPECT_EQ(second.Status(), 1);
    EXPECT_THAT(errors, testing::ContainsRegex("^tolvane: \\([0-9]+ lines left out\\)"));
    EXPECT_THAT(errors, HasSubstr("There are no files in the list to burn"));
    EXPECT_THAT(errors, HasSubstr("/missing/4999-"));
    EXPECT_LT(errors.size(), 80'000u);
    first.SendSignal(SIGTERM);
    EXPECT_EQ(first.Status(), 128 + SIGTERM);
}

// A dialog waits for its user, and the line that came meanwhile does not: it fails, and never runs afterwards.
TEST_F(CommandLine, ALineThatCannotBeginWhileADialogIsOpenFailsAndSaysWhy)
{
    SetSetting("Settings", "ShowWizard", "1");
    const Desktop desktop;
    const GalleryRun window = desktop.Start({BuildPath("bin/tolvane")});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));
    Launch script({"-hide", "-type", "datacd", "-drive", "out.iso", "-file", WriteTestFile("a.txt", "a"), "-burn"});
    EXPECT_EQ(script.Status(), 1);
    EXPECT_THAT(script.Errors(), HasSubstr("could not begin this command line within 10 seconds, because its window "
                                           "\"Select a New Disc to Burn\" is open, so nothing was done."));
    ASSERT_TRUE(desktop.PressUntil("Escape", "Select a New Disc to Burn",
                                   [&] { return !desktop.HasWindow("Select a New Disc to Burn"); }));
    EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

// The script asked for the end, and its user said no.
TEST_F(CommandLine, AnExitThatTheUserOfTheWindowRefusesFailsTheLine)
{
    const Desktop desktop;
    const GalleryRun window =
        desktop.Start({BuildPath("bin/tolvane"), "-type", "datadvd", "-label", "USER", WriteTestFile("mine", "x")});
    ASSERT_TRUE(WaitUntil([] { return GetSetting("Settings", "DataDVD") == "USER"; })); // its own line has run
    Launch script({"-hide", "-exit"});
    // Confirm Exit, in a box of the program's name.
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
    ASSERT_TRUE(desktop.PressUntil("Escape", "Tolvane", [&] { return !script.IsRunning(); }));
    EXPECT_EQ(script.Status(), 1);
    EXPECT_THAT(script.Errors(), HasSubstr("Tolvane did not end: the user of its window kept it open."));
    EXPECT_TRUE(desktop.HasWindow("Tolvane by Qor Software - Untitled.tvp"));
}

// A line that waited behind the box which ended the program is told so in the words of every other such answer.
TEST_F(CommandLine, ALineThatWaitsWhenTheWindowClosesIsToldTolvaneEnded)
{
    const Desktop desktop;
    const GalleryRun window =
        desktop.Start({BuildPath("bin/tolvane"), "-type", "datadvd", "-label", "USER", WriteTestFile("mine", "x")});
    ASSERT_TRUE(WaitUntil([] { return GetSetting("Settings", "DataDVD") == "USER"; }));
    Launch script({"-hide", "-exit"});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane")); // Confirm Exit
    Launch waiting({"-hide", "-type", "datacd", "-file", WriteTestFile("other", "y")});
    ASSERT_TRUE(WaitUntil([&] {
        return TryTool({"ls", "-l", FormatString("/proc/%d/fd", waiting.Id())}).output.find("socket:") !=
               std::string::npos;
    }));
    desktop.SaveScreenshot(TestPath("confirm-exit.png"));
    ASSERT_TRUE(desktop.PressUntil("alt+d", "Tolvane", [&] { return !script.IsRunning(); })); // Don't Save
    EXPECT_EQ(script.Status(), 0);
    EXPECT_EQ(waiting.Status(), 1);
    EXPECT_THAT(waiting.Errors(), HasSubstr("Tolvane ended before it carried out this command line."));
}

TEST_F(CommandLine, AHiddenRunWhoseOnlyLineIsRefusedEnds)
{
    Launch run({"-hide", "-brun"});
    EXPECT_EQ(run.Status(), 1);
    EXPECT_THAT(run.Errors(), HasSubstr("-brun: unknown switch"));
}

// Where the socket cannot be made, the launch says that later ones will not find it.
TEST_F(CommandLine, AnInstanceWithoutASocketSaysSo)
{
    ASSERT_TRUE(CreateFolderRecursive(TestPath("home")));
    WriteTestFile("home/.cache", "a file where the folder would be");
    Launch run({"-hide", "-exit"}, {{"HOME", TestPath("home")}, {"XDG_RUNTIME_DIR", ""}});
    EXPECT_EQ(run.Status(), 0);
    EXPECT_THAT(run.Errors(), HasSubstr("cannot make its socket"));
}

// A home that cannot be written to is named as such by each of the files that Tolvane keeps in it.
TEST_F(CommandLine, AReadOnlyHomeIsToldAsSuch)
{
    if (TryTool({"unshare", "-rm", "true"}).exitCode != 0) {
        if (std::getenv("TOLVANE_EVERY_TEST_RUNS"))
            FAIL() << "a home made read-only needs a mount namespace, and this run must check everything";
        GTEST_SKIP() << "no mount namespace";
    }
    const std::string home = TestPath("home");
    ASSERT_TRUE(CreateFolderRecursive(home));
    Launch run({"-hide", "-exit", "-label", "CHANGED"}, {{"HOME", home}, {"XDG_RUNTIME_DIR", ""}},
               {.shell = R"(exec unshare -rm sh -c 'mount --bind -o ro "$HOME" "$HOME" && exec "$0" "$@"' "$0" "$@")"});
    EXPECT_EQ(run.Status(), 0);
    const std::string errors = run.Errors();
    for (const char* message :
         {"cannot keep its settings", "cannot copy all its shared files", "cannot make its socket"})
        EXPECT_THAT(errors, ContainsRegex(std::string(message) + "[^\n]*: Read-only file system")) << message;
    EXPECT_THAT(errors, Not(HasSubstr("No such file or directory")));
}

// The instance stops, and a launch does not wait for it for ever.
TEST_F(CommandLine, ALaunchGivesUpOnAnInstanceThatDoesNotTakeItsLine)
{
    Launch first = StartInstance();
    first.SendSignal(SIGSTOP);
    Launch second({"-hide", "-file", WriteTestFile("a.txt", "a")});
    EXPECT_EQ(second.Status(), 1);
    EXPECT_THAT(second.Errors(), HasSubstr("did not answer this command line within 10 seconds"));
    // A launch that waits for the instance to take its line ends by its signal at once, and the line goes with it.
    Launch third({"-hide", "-type", "datacd", "-drive", "out.iso", "-file", WriteTestFile("b.txt", "b"), "-burn"});
    ASSERT_TRUE(WaitUntil([&] { return HasConnected(third); }));
    third.SendSignal(SIGHUP);
    EXPECT_EQ(third.Status(), 128 + SIGHUP);
    EXPECT_THAT(third.Errors(), HasSubstr("SIGHUP ended this launch before the running Tolvane took its command line"));
    first.SendSignal(SIGCONT);
    first.SendSignal(SIGTERM);
    EXPECT_EQ(first.Status(), 128 + SIGTERM);
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

TEST_F(CommandLine, ARunThatMayOpenTooFewFilesFailsAndSaysWhy)
{
    Launch run(
        {"-hide", "-exit", "-type", "datacd", "-drive", "out.iso", "-file", WriteTestFile("a.txt", "a"), "-burn"}, {},
        {.fileLimit = 20});
    EXPECT_EQ(run.Status(), 1);
    EXPECT_THAT(run.Errors(), HasSubstr("may open only 20 files at once"));
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

// A refused line does nothing at all: its -exit does not end the instance, and what earlier lines built stays.
TEST_F(CommandLine, ARefusedLineLeavesTheInstanceAsItWas)
{
    Launch first = StartInstance({"-type", "datacd", "-file", WriteTestFile("a.txt", "a")});
    const std::string project = WriteTestFile("p.tvp", R"(<TolvaneProject type="3"></TolvaneProject>)");
    const LStringList refused[] = {
        {"-label", "a/b", "-exit"},
        {"-brun", "-exit"},
        {"-copies", "0", "-exit"},
        {project, "-drive", "o.iso", "-burn", "-exit"},
    };
    for (LStringList line : refused) {
        line.insert(line.begin(), "-hide");
        Launch script(line);
        EXPECT_EQ(script.Status(), 1) << line[1];
        EXPECT_THAT(script.Errors(), HasSubstr("so nothing was done.")) << line[1];
    }
    Launch burn({"-hide", "-drive", "out.iso", "-burn", "-exit"});
    EXPECT_EQ(burn.Status(), 0) << burn.Errors();
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::ElementsAre("/a.txt"));
    EXPECT_EQ(first.Status(), 0);
    EXPECT_FALSE(FileExists(TestPath("o.iso")));
}

// What a line had done when its launch's signal ended it is undone: the next line finds the compilation as it was.
TEST_F(CommandLine, ALineEndedByItsLaunchsSignalLeavesTheCompilationAsItWas)
{
    const std::string tree = MakeLargeTree("tree");
    std::string files = FormatString("<File name=\"fifo\">%s/000/!fifo</File>", tree);
    for (int index = 0; index < 20'000; ++index)
        files += FormatString("<File name=\"%05d.txt\">%s/000/000.txt</File>", index, tree);
    const std::string project =
        WriteTestFile("big.tvp", FormatString(R"(<TolvaneProject type="7">%s</TolvaneProject>)", files));

    Launch first = StartInstance({"-type", "datacd", "-file", WriteTestFile("a.txt", "a")});
    const LStringList lines[] = {{"-hide", "-load", project}, {"-hide", "-type", "datadvd", "-file", tree}};
    for (const LStringList& line : lines) {
        Launch script(line);
        ASSERT_TRUE(first.WaitForErrors("!fifo")) << line[1];
        script.SendSignal(SIGTERM);
        EXPECT_EQ(script.Status(), 128 + SIGTERM) << line[1];
        EXPECT_THAT(script.Errors(), AllOf(HasSubstr("SIGTERM ended this launch, so the running Tolvane ended its"),
                                           Not(HasSubstr("ended its launch first"))))
            << line[1];
    }
    Launch burn({"-hide", "-drive", "out.iso", "-burn", "-exit"});
    EXPECT_EQ(burn.Status(), 0) << burn.Errors();
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::ElementsAre("/a.txt"));
    EXPECT_THAT(RunTool({"isoinfo", "-d", "-i", TestPath("out.iso")}), HasSubstr("Volume id: CDDATA"));
    EXPECT_EQ(first.Status(), 0);
}

// A signal cuts the adding short, and the line goes no further: nobody is asked whether to keep what was added, and
// no job runs on what is left.
TEST_F(CommandLine, AHiddenRunCutShortBySignalAsksNothingAndRunsNoJob)
{
    const std::string tree = MakeLargeTree("tree");
    // In a run of its own, and in an instance that a launch handed the line to.
    const std::pair<bool, std::string_view> cases[] = {
        {false, "Ended by SIGTERM before the jobs of this command line began"},
        {true, "SIGTERM ended this launch, so the running Tolvane ended its command line too."},
    };
    for (const auto& [handedOver, reason] : cases) {
        std::optional<Launch> instance;
        if (handedOver)
            instance.emplace(StartInstance());
        LStringList line = {"-hide", "-copies", "3", "-type", "datacd", "-drive", "out.iso", "-file", tree, "-burn"};
        if (!handedOver)
            line.push_back("-exit");
        Launch run(line);
        ASSERT_TRUE((instance ? *instance : run).WaitForErrors("!fifo"));
        run.SendSignal(SIGTERM);
        EXPECT_EQ(run.Status(), 128 + SIGTERM);
        EXPECT_THAT(run.Errors(),
                    AllOf(Not(HasSubstr("Would you like")), Not(HasSubstr("There are no files")), HasSubstr(reason)));
        if (instance) {
            EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
            EXPECT_EQ(instance->Status(), 0);
            EXPECT_THAT(instance->Errors(), Not(HasSubstr("Would you like")));
        }
        EXPECT_FALSE(SettingExists("CDRecorder", "Copies")) << handedOver; // nor does any setting of the line stay
    }
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

// Where memory runs short, on the main thread or the image generator's, while a folder, a list or a project is added
// or laid out, the line fails for that with status 1 and leaves no image; with enough, the disc is whole.
TEST_F(CommandLine, MemoryThatRunsShortFailsTheLineOnEveryPath)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
#endif
    constexpr int kFolders = 100, kFilesEach = 1000;
    const std::string name(40, 'n'); // Joliet holds it with a number that makes it unique
    std::ofstream list(TestPath("list.txt"));
    std::string project = R"(<TolvaneProject type="7">)";
    for (int folder = 0; folder < kFolders; ++folder) {
        const std::string path = TestPath(FormatString("tree/%d", folder));
        ASSERT_TRUE(CreateFolderRecursive(path));
        project += FormatString("<Folder>%d", folder);
        for (int file = 0; file < kFilesEach; ++file) {
            const std::string each = FormatString("%s/%s%d", path, name, file);
            ASSERT_TRUE(std::ofstream(each).good());
            list << each << "\n" << each << ".gone\n";
            project += FormatString(R"(<File name="%d">%s</File>)", file, each);
        }
        project += "</Folder>";
    }
    list.close();
    WriteTestFile("tree.tvp", project + "</TolvaneProject>");
    const std::pair<LStringList, size_t> cases[] = {
        {{"-file", TestPath("tree")}, 1 + kFolders * (kFilesEach + 1)},
        {{"-list", "list.txt"}, kFolders * kFilesEach},
        {{"-load", "tree.tvp"}, kFolders * (kFilesEach + 1)},
    };
    for (const auto& [adding, entries] : cases) {
        std::set<int> statuses;
        for (const int megabytes : {280, 340, 400, 460, 520, 1000}) {
            SCOPED_TRACE(adding.front() + FormatString(" within %d MB", megabytes));
            LStringList line = {"-hide", "-exit", "-type", "dvd", "-drive", "out.iso", "-burn"};
            line.insert(line.end(), adding.begin(), adding.end()); // a project comes last
            Launch run(line, {}, {.addressSpaceKb = megabytes * 1000});
            const int status = run.Status();
            const std::string errors = run.Errors();
            statuses.insert(status);
            if (status == 0) {
                EXPECT_EQ(ListImage(TestPath("out.iso")).size(), entries);
                ASSERT_TRUE(DeleteFile(TestPath("out.iso")));
            } else {
                EXPECT_EQ(status, 1) << errors;
                EXPECT_THAT(errors, HasSubstr("not enough memory"));
                EXPECT_FALSE(FileExists(TestPath("out.iso")));
            }
            EXPECT_THAT(LDirectoryIterator(TestPath(), "*").Names(),
                        testing::UnorderedElementsAre("list.txt", "tree", "tree.tvp"));
        }
        EXPECT_EQ(statuses, (std::set<int>{0, 1})) << adding.front();
    }
}

// Launches of another home folder have settings and a compilation of their own, also where they share the folder
// of the sockets: they neither hand their lines to this home's instance nor end it.
TEST_F(CommandLine, AnInstanceTakesOnlyTheLinesOfItsOwnHome)
{
    Launch first = StartInstance({"-type", "datacd", "-file", WriteTestFile("a.txt", "a")});
    ASSERT_TRUE(CreateFolderRecursive(TestPath("other")));
    const LStringMap otherHome{{"HOME", TestPath("other")}};
    Launch other({"-hide", "-type", "datacd", "-drive", "other.iso", "-burn", "-exit"}, otherHome);
    EXPECT_EQ(other.Status(), 1);
    EXPECT_THAT(other.Errors(), HasSubstr("There are no files in the list to burn"));
    EXPECT_FALSE(FileExists(TestPath("other.iso")));
    EXPECT_TRUE(FileExists(TestPath("other/.config/com.qorsoftware.tolvane/settings.ini")));
    Launch burn({"-hide", "-drive", "out.iso", "-burn", "-exit"});
    EXPECT_EQ(burn.Status(), 0) << burn.Errors();
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::ElementsAre("/a.txt"));
    EXPECT_EQ(first.Status(), 0);
}

// A line that ends early leaves the settings as it found them, byte for byte, whatever its disc and however its
// launch is ended: an audio CD is written after such lines as it was before them, track by track and without CD-TEXT.
TEST_F(CommandLine, ALineEndedEarlyLeavesTheSettingsAsTheyWere)
{
    SimulatedDrive audio("A", "CD-R");
    SimulatedDrive drive("B");
    const std::string tone = MakeTone("tone.wav", 2);
    const std::string clip = MakeClip("v.mp4");
    const std::string data = WriteTestFile("data.bin", std::string(1 << 20, 'd'));
    const std::string settings = GetConfigFolder() + "/com.qorsoftware.tolvane/settings.ini";
    // What the instance learns of the recorders whenever a disc changes is no line's.
    SetSetting("Settings", "ThanksCustom", "bddrive=true&dvddrive=true");
    Launch first = StartInstance();
    const auto burnAudioCd = [&] {
        audio.InsertBlank("CD-R");
        audio.ClearCommands();
        Launch burn({"-hide", "-clear", "-type", "audio", "-file", tone, "-drive", audio.Name(), "-burn"});
        EXPECT_EQ(burn.Status(), 0) << burn.Errors();
        return std::pair(audio.Commands("SEND CUE SHEET").size(), FileExists(audio.PathOf("disc.cdt")));
    };
    EXPECT_EQ(burnAudioCd(), std::pair(size_t{0}, false));
    const std::string before = ReadText(settings);
    const struct {
        std::string media;
        LStringList line;
        int signal;
    } cases[] = {
        {"DVD-R", {"-type", "videodvd", "-file", clip}, SIGTERM},
        {"DVD-R", {"-type", "datadvd", "-file", data}, SIGINT},
        {"CD-R", {"-type", "audio", "-file", tone}, SIGHUP},
        {"CD-R", {"-type", "datacd", "-file", data}, SIGKILL},
    };
    for (const auto& [media, kind, signal] : cases) {
        SCOPED_TRACE(kind[1]);
        drive.InsertBlank(media);
        drive.Stall(SimulatedDrive::kWrite, 1);
        LStringList line = {"-hide", "-clear", "-drive", drive.Name(), "-copies", "3", "-normalize", "90"};
        line.insert(line.end(), kind.begin(), kind.end());
        line.push_back("-burn");
        Launch script(line);
        ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));
        script.SendSignal(signal);
        EXPECT_EQ(script.Status(), 128 + signal);
        drive.ClearFaults();
        // The instance has put everything back once it takes the next line.
        EXPECT_EQ(Launch({"-hide"}).Status(), 0);
        EXPECT_EQ(ReadText(settings), before);
    }
    EXPECT_EQ(burnAudioCd(), std::pair(size_t{0}, false));
    EXPECT_EQ(Launch({"-hide", "-exit"}).Status(), 0);
    EXPECT_EQ(first.Status(), 0);
}

// Where memory runs short on the threads of a job (the encoders of an MP3 disc, the checks of an audio CD's files, the
// decoding and encoding of a video title) the line fails for that with status 1 and leaves no disc; with enough, the
// disc is whole. So it does where the shortage comes inside FFmpeg, in its demultiplexers, decoders, encoders and
// muxers and on their threads, which tell it by codes of their own: never is the file told unreadable or damaged, nor
// its video told unencodable.
TEST_F(CommandLine, MemoryThatRunsShortOnTheThreadsOfAJobFailsTheJob)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
#endif
    SimulatedDrive drive("A", "CD-R");
    std::string wavProject = R"(<TolvaneProject type="25"><TrackList>)";
    std::string ffmpegProject = wavProject;
    LStringList audioCd = {"-type", "audio", "-drive", drive.Name(), "-burn"};
    LStringList ffmpegAudioCd = audioCd;
    // FLAC files carry the checks of their sound; the MP3 disc's WAV files leave FFmpeg out of its encoders. The
    // others are read by FFmpeg.
    const std::string_view ffmpegKinds[] = {"mp3", "ogg", "m4a", "opus"};
    for (int track = 0; track < 4; ++track) {
        const std::string tone = FormatString("tones/%d", track);
        const int hertz = 300 + 100 * track;
        wavProject += FormatString(R"(<Audiotrack file="%s"/>)", MakeTone(tone + ".wav", 20, hertz));
        audioCd.insert(audioCd.end(), {"-file", MakeTone(tone + ".flac", 20, hertz)});
        const std::string other = MakeTone(FormatString("%s.%s", tone, ffmpegKinds[track]), 20, hertz);
        ffmpegProject += FormatString(R"(<Audiotrack file="%s"/>)", other);
        ffmpegAudioCd.insert(ffmpegAudioCd.end(), {"-file", other});
    }
    WriteTestFile("mp3.tvp", wavProject + "</TrackList></TolvaneProject>");
    WriteTestFile("ffmpeg.tvp", ffmpegProject + "</TrackList></TolvaneProject>");
    const std::string clip =
        MakeClip("hd.mp4", {.seconds = 2, .size = "1920x1080", .options = "-c:v libx264 -preset ultrafast"});
    const std::string image = TestPath("out.iso");
    const auto isMp3Disc = [&] { return ListImage(image) == LStringList{"/0.mp3", "/1.mp3", "/2.mp3", "/3.mp3"}; };
    const auto isAudioCd = [&] { return FileExists(drive.PathOf("disc.cue")); };
    const struct {
        std::string_view what;
        LStringList line;
        std::vector<int> megabytes;
        std::function<bool()> isWhole;
    } cases[] = {
        {"an MP3 disc", {"-drive", image, "-burn", "-load", "mp3.tvp"}, {250, 270, 290, 310, 1000}, isMp3Disc},
        {"an MP3 disc of files that FFmpeg reads",
         {"-drive", image, "-burn", "-load", "ffmpeg.tvp"}, // a project comes last
         {250, 300, 340, 1000},
         isMp3Disc},
        {"an audio CD", audioCd, {280, 300, 330, 500, 1000}, isAudioCd},
        {"an audio CD of files that FFmpeg reads", ffmpegAudioCd, {280, 310, 340, 370, 1000}, isAudioCd},
        {"a video DVD",
         {"-type", "videodvd", "-drive", image, "-file", clip, "-burn"},
         {430, 450, 470, 500, 520, 2000},
         [&] {
             return RunTool({"isoinfo", "-f", "-i", image}).find("/VIDEO_TS/VTS_01_1.VOB;1") != std::string::npos;
         }},
        {"a Blu-ray title",
         {"-type", "videobluray", "-drive", image, "-file", clip, "-burn"},
         {450, 750, 1200, 3000},
         [&] {
             return RunTool({"7z", "l", image}).find("BDMV/STREAM/00001.m2ts") != std::string::npos;
         }},
    };
    for (const auto& [what, line, megabytes, isWhole] : cases) {
        std::set<int> statuses;
        for (const int limit : megabytes) {
            SCOPED_TRACE(FormatString("%s within %d MB", what, limit));
            drive.InsertBlank("CD-R");
            LStringList arguments = {"-hide", "-exit"};
            arguments.insert(arguments.end(), line.begin(), line.end());
            Launch run(arguments, kNoDisplay, {.addressSpaceKb = limit * 1000});
            const int status = run.Status();
            const std::string errors = run.Errors();
            statuses.insert(status);
            if (status == 0) {
                EXPECT_TRUE(isWhole()) << errors;
            } else {
                EXPECT_EQ(status, 1) << errors;
                EXPECT_THAT(errors, AllOf(HasSubstr("not enough memory"), Not(HasSubstr("cannot be read")),
                                          Not(HasSubstr("Error encoding video"))));
                EXPECT_FALSE(FileExists(image));
                EXPECT_FALSE(FileExists(drive.PathOf("disc.cue")));
            }
            DeleteFile(image);
            EXPECT_THAT(ListTree(GetCachesFolder()), Not(testing::Contains(ContainsRegex("[.]mp3$|[.]VOB$|[.]m2ts$"))))
                << errors;
        }
        EXPECT_EQ(statuses, (std::set<int>{0, 1})) << what;
    }
}

} // namespace
} // namespace tolvane::test
