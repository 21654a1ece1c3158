// The command line as scripts use it: the exit status of each launch, lines handed to a running instance, and the
// values and the displays that a line can name.
#include "base/file_system.h"
#include "base/folders.h"
#include "base/local_socket.h"
#include "base/settings.h"
#include "tests/gui/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

const LStringMap kNoDisplay{{"QT_QPA_PLATFORM", ""}};

// One launch of the program, in the test's folder.
class Launch {
public:
    explicit Launch(LStringList arguments, const LStringMap& environment = {})
    {
        arguments.insert(arguments.begin(), BuildPath("bin/tolvane"));
        m_process = ChildProcess::Start(
            arguments, {.errors = ChildProcess::Stream::Pipe, .folder = TestPath(), .environment = environment});
    }

    // -1 when it has not ended in time.
    int Status()
    {
        if (!WaitUntil([this] { return !m_process->IsRunning(); }))
            return -1;
        return m_process->ExitCode().value_or(-1);
    }

    // Once it has ended.
    std::string Errors()
    {
        std::string text;
        char buffer[4096];
        for (ssize_t count; (count = read(m_process->Errors().Get(), buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(count));
        return text;
    }

    bool IsRunning() { return m_process->IsRunning(); }
    void SendSignal(int signal) { m_process->SendSignal(signal); }

private:
    std::optional<ChildProcess> m_process;
};

// A hidden instance that takes the lines of later launches.
Launch StartInstance(LStringList arguments = {}, const LStringMap& environment = {})
{
    arguments.insert(arguments.begin(), "-hide");
    Launch first(arguments, environment);
    EXPECT_TRUE(WaitUntil([] { return bool(ConnectPipe("Tolvane")); }));
    return first;
}

LStringList ListImage(const std::string& image)
{
    const std::string listing = RunTool({"isoinfo", "-J", "-f", "-i", image});
    const std::vector<std::string_view> lines = SplitLines(listing);
    return {lines.begin(), lines.end()};
}

class CommandLine : public testing::Test {
protected:
    CommandLine() { SetSetting("Settings", "ShowWizard", "0"); }
};

TEST_F(CommandLine, AQuitThatALineAsksForWaitsForTheLineThatCameMeanwhile)
{
    const std::string project = WriteTestFile(
        "mp3.tvp",
        FormatString(R"(<TolvaneProject type="25"><TrackList><Audiotrack file="%s"/></TrackList></TolvaneProject>)",
                     MakeTone("long.wav", 600)));

    // The second line comes while the project's tracks are being encoded, which is no disc job: it waits.
    Launch first({"-hide", "-drive", "a.iso", "-burn", "-exit", "-load", project});
    ASSERT_TRUE(WaitUntil([&] {
        const LStringList files = ListTree(GetCachesFolder());
        return std::ranges::any_of(files, [](const std::string& file) { return file.ends_with(".mp3"); });
    }));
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
    Launch run({"-hide", "-exit", "-drive", "SIM I", "-type", "datacd", "-file", WriteTestFile("a.txt", "a"), "-burn"});
    EXPECT_THAT(run.Errors(), HasSubstr("tolvane: Only the first 8 drives can be used. Left out: SIM I\n"));
    run.Status();
}

TEST_F(CommandLine, AnInstanceWithoutDisplayRefusesWhatWantsAWindow)
{
    Launch first = StartInstance({}, kNoDisplay);
    for (const LStringList& line : {LStringList{}, LStringList{"-file", WriteTestFile("a.txt", "a")}}) {
        Launch second(line, kNoDisplay);
        EXPECT_EQ(second.Status(), 1);
        EXPECT_THAT(second.Errors(), HasSubstr("running without a display, so it cannot show its window"));
    }

    // From a desktop, the launch also says so where its user looks.
    const Desktop desktop;
    GalleryRun fromDesktop = desktop.Start({"sh", "-c", R"("$0"; echo status $?)", BuildPath("bin/tolvane")});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
    EXPECT_TRUE(desktop.PressUntil("Return", "Tolvane", [&] { return !desktop.HasWindow("Tolvane"); }));
    EXPECT_EQ(fromDesktop.WaitFor("status"), "status 1");
    EXPECT_EQ(Launch({"-hide", "-exit"}, kNoDisplay).Status(), 0);
    EXPECT_EQ(first.Status(), 0);
}

TEST_F(CommandLine, AHiddenLineWithAJobLeavesTheUsersWindowAlone)
{
    // A window on the screen, offscreen being the display of these tests.
    Launch user({"-type", "datadvd", "-label", "USER", "-file", WriteTestFile("b.txt", "b")});
    ASSERT_TRUE(WaitUntil([] { return GetSetting("Settings", "DataDVD") == "USER"; }));

    Launch script({"-hide", "-type", "datadvd", "-label", "SCRIPT", "-drive", "script.iso", "-file",
                   WriteTestFile("a.txt", "a"), "-burn", "-exit"});
    EXPECT_EQ(script.Status(), 1);
    EXPECT_THAT(script.Errors(), HasSubstr("open with a compilation in its window"));
    EXPECT_EQ(GetSetting("Settings", "DataDVD"), "USER");
    EXPECT_FALSE(FileExists(TestPath("script.iso")));

    // Nothing is saved, and nobody is asked.
    user.SendSignal(SIGTERM);
    EXPECT_EQ(user.Status(), 128 + SIGTERM);
    EXPECT_THAT(LDirectoryIterator(TestPath(), "*.tvp").Names(), testing::IsEmpty());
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

TEST_F(CommandLine, AProjectThatBringsNoneOfItsFilesIsNoDisc)
{
    const std::string project =
        WriteTestFile("p.tvp", FormatString(R"(<TolvaneProject type="9"><Folder>docs<File name="a.txt">%s</File>)"
                                            "</Folder></TolvaneProject>",
                                            TestPath("gone.txt")));
    Launch run({"-hide", "-exit", "-drive", "out.iso", "-burn", "-load", project});
    EXPECT_EQ(run.Status(), 1);
    EXPECT_THAT(run.Errors(), HasSubstr("none of the referenced files were found"));
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

TEST_F(CommandLine, AHiddenRunNeedsNoDisplayWhateverTheVariablesSay)
{
    // A framebuffer or a DRM device that is not there, or is no such device; a platform that is not installed.
    const std::string kmsConfig = WriteTestFile("kms.json", FormatString(R"({"device": "%s"})", TestPath("card0")));
    const LStringMap gone[] = {
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":97"}},
        {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", "localhost:97"}},
        {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "gone"}},
        {{"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", "gone"}},
        {{"QT_QPA_PLATFORM", "eglfs"}, {"QT_QPA_EGLFS_KMS_CONFIG", kmsConfig}, {"QT_QPA_EGLFS_FB", TestPath("fb0")}},
        {{"QT_QPA_PLATFORM", "linuxfb:fb=" + TestPath("fb0")}},
        {{"QT_QPA_PLATFORM", "linuxfb:fb=/dev/null"}},
        {{"QT_QPA_PLATFORM", "nonsense"}},
        {{"QT_QPA_PLATFORM", "xcb;nonsense"}, {"DISPLAY", ":97"}},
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

// What follows -version is not looked at, -hide included: such a launch is a plain one.
TEST_F(CommandLine, NothingAfterVersionIsLookedAt)
{
    Launch run({"-version", "-hide", "-exit", WriteTestFile("a.txt", "a")}, kNoDisplay);
    ASSERT_EQ(run.Status(), 1);
    const std::string errors = run.Errors();
    EXPECT_THAT(errors, HasSubstr("There is no display"));
    EXPECT_THAT(errors, Not(HasSubstr("a.txt")));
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
    EXPECT_THAT(errors, HasSubstr("tolvane: Skipped " + TestPath("list\\x0aof names") + ": the list cannot be read\n"));
    EXPECT_THAT(errors, AllOf(Not(HasSubstr("\x1b")), Not(HasSubstr("\a"))));
    EXPECT_EQ(std::ranges::count(errors, '\n'), 2) << errors;

    // So is a value of the line.
    Launch label({"-hide", "-exit", "-label", "A\nB"});
    EXPECT_EQ(label.Status(), 1);
    const std::string labelErrors = label.Errors();
    EXPECT_THAT(labelErrors, HasSubstr("tolvane: -label A\\x0aB: a disc label must not hold control characters"));
    EXPECT_EQ(std::ranges::count(labelErrors, '\n'), 1) << labelErrors;
}

} // namespace
} // namespace tolvane::test
