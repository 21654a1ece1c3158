/*
 * Runs the installing and launching of related programs against a local web server that hands out
 * small signed packages, whose programs are scripts that log their arguments. The tests go from
 * single launches up through the suite dialog, the wizards and the periodic offer, then cover the
 * copying of shared files. Dialogs block their caller, so the answers are queued in a Script
 * before the call that opens them. Results are read from the install folder, the logs, the
 * settings and the server's list of requests.
 */
#include "app/services/first_run_installer.h"
#include "app/services/related_programs_offer.h"
#include "app/services/related_programs_pages.h"
#include "app/services/sibling_programs.h"
#include "app/services/suite_dialog.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/local_socket.h"
#include "services/installer/install_steps.h"
#include "services/usage/split_tests.h"
#include "tests/gui/support/driver.h"
#include "tests/support/fake_program.h"
#include "tests/support/files.h"
#include "tests/support/needs_root.h"
#include "tests/support/recording_task.h"
#include "tests/support/small_disk.h"
#include "tests/support/web_server.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// Each test gets its own server, and the WebSite setting points at it before the test body runs. A
// package that a test does not serve is answered with status 404.
class Programs : public testing::Test {
protected:
    Programs() { SetSetting("Servers", "WebSite", m_server.Host()); }

    // Its program notes its arguments in "<name>.log".
    static std::string Package(const std::string& name)
    {
        return MakeZip({{"bin/" + name, FakeProgram::Script(TestPath(name + ".log"))}});
    }

    // Serves the package at the first address that is tried, for example
    // /components/ambritemaci.zip for Ambrite.
    void Offer(const std::string& name)
    {
        m_server.ServeSigned("/components/" + StrToLower(name) + "maci.zip", Package(name));
    }

    static bool HasRun(const std::string& name)
    {
        // The program runs as a process of its own and may not have written its log yet, so this
        // waits for the file instead of looking once.
        return WaitUntil([&] { return FileExists(TestPath(name + ".log")); });
    }

    // Paths are relative to the install folder, and folders end in a slash.
    static LStringList InstalledFiles() { return ListTree(GetHomeFolder() + "/.local/opt"); }

    WebServer m_server;
};

TEST_F(Programs, ASignedProgramIsInstalledStartedAndHandedAFile)
{
    m_server.ServeSigned("/ambrite/ambritemaci.zip", Package("Ambrite")); // the second address
    TestWindow window;
    // The quotes, semicolon, dollar sign and spaces would change or split the argument if a shell
    // read it. They must reach the program as they are.
    EXPECT_TRUE(RunRelatedProgramTask(&window, {"Ambrite", {"/a b/\"c\"; $d.wav", "-x"}, "co", true}));

    // The log is read without waiting, so the program has to have finished by the time the task
    // returns.
    EXPECT_EQ(ReadText(TestPath("Ambrite.log")), "/a b/\"c\"; $d.wav|-x\n");
    EXPECT_THAT(InstalledFiles(), ElementsAre("ambrite/", "ambrite/bin/", "ambrite/bin/Ambrite"));
    EXPECT_THAT(ReadText(GetConfigFolder() + "/com.qorsoftware.ambrite/settings.ini"),
                testing::AllOf(HasSubstr("InstalledBy=co"), HasSubstr("RelatedProgramsInstalled=1")));
}

TEST_F(Programs, NothingIsInstalledFromABadPackageOrUnderABadName)
{
    // The order matters: Offer leaves a signature for the good package, and the next line replaces
    // only the package, so the two no longer match.
    Offer("Ambrite");
    m_server.Serve("/components/ambritemaci.zip", {.body = MakeZip({{"bin/Ambrite", "#!/bin/sh\n"}})});
    // The signature is good here, but the package holds bin/Other and not the program that was
    // asked for.
    m_server.ServeSigned("/components/quavernmaci.zip", Package("Other"));
    m_server.ServeSigned("/components/ribbanemaci.zip", MakeZip({{"bin/Ribbane", ""}, {"../../escaped", ""}}));
    // Claims 6 GiB unpacked, more than any program of ours takes.
    m_server.ServeSigned(
        "/components/tumbrelmaci.zip",
        WithFalseSizes(MakeZip({{"bin/Tumbrel", "#!/bin/sh\n"}, {"bin/data", ""}}), uint32_t{3} << 30));

    // The message says what was wrong with each address, rather than blaming the connection.
    const std::map<std::string, std::string> errors = {
        {"Ambrite", "Download failed: its signature does not match it; the server answered with status 404"},
        {"Quavern", "Download failed: the package holds no bin/Quavern; the server answered with status 404"},
    };
    // The last three names have no package at all. "true" is an ordinary command, so its failure
    // shows that a name is not run merely because the system has such a program.
    for (const char* name : {"Ambrite", "Quavern", "Ribbane", "Tumbrel", "../Ambrite", "/bin/true", "true"}) {
        RecordingTask task;
        EXPECT_EQ(LaunchProgram(task, {name}), TaskResult::Failed) << name;
        if (errors.contains(name)) {
            EXPECT_THAT(task.errors, testing::Contains(errors.at(name)));
        }
    }
    // Ribbane's package also holds a proper bin/Ribbane, and even that must not be left behind: a
    // package is refused as a whole.
    EXPECT_THAT(InstalledFiles(), IsEmpty());
}

TEST_F(Programs, ACancelledDownloadTriesNoOtherAddress)
{
    Offer("Ambrite");
    m_server.Serve("/components/ambritemaci.zip", {.body = std::string(1000, 'x'), .stalls = true});
    RecordingTask task;
    // Cancels only after the request has arrived. The reply stalls, so the download is then still
    // under way.
    task.cancelWhen = [&] { return !m_server.Requests().empty(); };

    EXPECT_EQ(LaunchProgram(task, {"Ambrite", {}, "co"}), TaskResult::Cancelled);
    EXPECT_EQ(m_server.Requests().size(), 1U);
    // Cancelling is the user's own choice, so it gives no error message, unlike a failed download.
    EXPECT_THAT(task.errors, IsEmpty());
    EXPECT_THAT(InstalledFiles(), IsEmpty());
}

TEST_F(Programs, WithoutASigningKeyOnlyWhatIsOnThePathCanBeStarted)
{
    RecordingTask task;
    // Nothing has been signed in this test, so until a program is found on the path there is
    // nothing the suite could start.
    EXPECT_FALSE(IsSuiteUsable());
    EXPECT_EQ(LaunchProgram(task, {"Ambrite"}), TaskResult::Failed);
    EXPECT_THAT(task.errors, ElementsAre("Ambrite is not installed."));
    // The launch fails before any address is tried.
    EXPECT_THAT(m_server.Requests(), IsEmpty());

    // The command is in lower case although Ambrite is asked for. The wizard test further down has
    // Ribbane found under its capitalised name.
    const FakeProgram ambrite("ambrite");
    EXPECT_TRUE(IsSuiteUsable());
    EXPECT_EQ(LaunchProgram(task, {"Ambrite", {"-restore"}}), TaskResult::Done);
    EXPECT_THAT(ambrite.WaitForCalls(1), ElementsAre("-restore"));
    EXPECT_THAT(task.statuses, testing::Contains("Launching Ambrite"));
}

TEST_F(Programs, ARunningProgramIsHandedAFileAndWaitedFor)
{
    TestWindow window;
    // Nobody listens yet, so the call returns false instead of waiting for a program to appear.
    EXPECT_FALSE(SendFileToRunningProgram(&window, "Ambrite", "/a.wav", true, "Run Ambrite"));

    // Plays the running program. It accepts one connection, reads to its end and compares the
    // whole block: 4 + 260 + 260 + 32760 = 33284 bytes, with both texts padded with zeros. A
    // mismatch fails the assert and shows up below as a non-zero exit code. It then stays alive
    // until the .quit file appears.
    constexpr const char* kPeer = R"(
import os, socket, struct, sys, time
listener = socket.socket(socket.AF_UNIX)
listener.bind(sys.argv[1])
listener.listen()
open(sys.argv[2] + '.ready', 'w')
block = listener.accept()[0].makefile('rb').read()
assert block == struct.pack('i260s260s32760x', 2, b'Ambrite', b'/a.wav')
while not os.path.exists(sys.argv[2] + '.quit'): time.sleep(0.01)
)";
    auto peer = ChildProcess::Start({"python3", "-c", kPeer, GetPipePath("Ambrite"), TestPath("peer")}, {});
    // The peer writes this file after listen(), so a connection made from here on cannot come too
    // early.
    ASSERT_TRUE(WaitUntil([] { return FileExists(TestPath("peer.ready")); }));
    // A path of 260 characters would fill its field and leave no room for a closing zero. It has
    // to be refused without connecting, as the peer accepts only once.
    EXPECT_FALSE(SendFileToRunningProgram(&window, "Ambrite", std::string(260, 'x'), false, ""));

    Script script;
    // Lets the peer end only once the waiting message is on screen, so the wait itself is tested.
    script.When(
        [] {
            return GetModalWindow() &&
                   Driver(*GetModalWindow()).VisibleText().find("Waiting for Ambrite") != std::string::npos;
        },
        [] { WriteTestFile("peer.quit", ""); });
    EXPECT_TRUE(SendFileToRunningProgram(&window, "Ambrite", "/a.wav", true, "Run Ambrite"));
    // The call has returned and the peer is gone, so the call did wait for the end of the program.
    EXPECT_FALSE(peer->IsRunning());
    EXPECT_EQ(peer->ExitCode(), 0);
}

TEST_F(Programs, TheSuiteInstallsAndRunsWhatIsClicked)
{
    SetSetting("Servers", "Search", "search.test");
    SetSetting("Servers", "SecondWebSite", m_server.Host());
    Offer("Ambrite");
    const FakeProgram browser("xdg-open");
    TestWindow window;
    SuiteDialog dialog("Audio");

    Script script;
    script.InDialog("Qor Software Suite", [&](Driver& user) {
        const auto& tiles = dialog.GetTileList().GetTiles();
        const auto clickButton = [&](int tile) {
            user.Click(SuiteDialog::kTiles, tiles[tile].button.Moved(5, 5).TopLeft());
        };
        EXPECT_EQ(tiles.size(), 4U); // without this product
        // The first click installs and starts the program, the second starts the installed copy.
        // Both count in the ai setting checked below, which is therefore 2.
        clickButton(0);
        clickButton(0);
        clickButton(1); // the server does not have it
        EXPECT_TRUE(tiles[0].installed);
        EXPECT_FALSE(tiles[1].installed);

        // A click on the tile outside its button opens the program's web page instead of
        // installing it.
        user.Click(SuiteDialog::kTiles, tiles[0].area.Moved(5, 5).TopLeft());
        EXPECT_EQ(browser.WaitForCalls(1)[0], m_server.Host() + "/ambrite/index.html?ref=qorsuite");
        user.Type(SuiteDialog::kSearchText, " a&b ");
        user.PressKey(kKeyReturn);
        // The spaces around the text are dropped, and & becomes %26 so that it does not start a
        // new parameter.
        EXPECT_THAT(browser.WaitForCalls(2)[1], testing::StartsWith("https://search.test/search?q=a%26b&site=127"));
        user.ClickCloseBox();
    });
    // Answers the message that the failed third click brings up.
    script.AnswerMessageBox("cannot launch the program", "OK");
    dialog.ShowSuiteDialog(&window);

    EXPECT_TRUE(HasRun("Ambrite"));
    EXPECT_EQ(GetSettingInt("SuiteUsage", "ai"), 2);
    EXPECT_EQ(GetSetting("SuiteUsage/Links/1", "lc"), "2");
    // The click on Quavern is recorded although its installation failed.
    EXPECT_EQ(GetSetting("SuiteUsage/Links/2", "lk"), "Quavern");
}

TEST_F(Programs, TheWizardInstallsTheChosenProgramsAndAsksOnceAboutFailures)
{
    Offer("Quavern");
    // A program that is already on the path is not offered, so Ribbane must be missing from the
    // list.
    const FakeProgram ribbane("Ribbane");
    const FakeProgram browser("xdg-open");
    TestWindow window;

    Script script;
    script.InDialog("Optional Programs and Extras", [](Driver& user) {
        // The list is filled some time after the dialog opens.
        ASSERT_TRUE(Eventually([&] { return user.VisibleText().find("Quavern") != std::string::npos; }));
        EXPECT_THAT(user.VisibleText(), testing::Not(HasSubstr("Ribbane")));
        EXPECT_FALSE(user.Window().IsControlEnabled(kCommandOk));
        user.Click(RelatedProgramList::kSelectAll);
        user.Click(kCommandOk);
    });
    // The server refused them: that is said, not advice about a firewall.
    script.AnswerMessageBox("\"Vexomar Video Editor Software\" failed.\r\nDownload failed: the server answered with "
                            "status 404",
                            "Try Again");
    // Vexomar fails again after Try Again, but no second question about it is expected. Ambrite's
    // failure is answered with its web page instead.
    script.AnswerMessageBox("\"Ambrite Audio Editing Software\" failed.\r\nDownload failed: the server answered with "
                            "status 404",
                            "Open Website");
    RunRelatedProgramsWizard(window);

    EXPECT_THAT(InstalledFiles(), ElementsAre("quavern/", "quavern/bin/", "quavern/bin/Quavern"));
    EXPECT_THAT(browser.WaitForCalls(1), ElementsAre(m_server.Host() + "/ambrite"));
    EXPECT_EQ(GetSettingInt("Settings", "RelatedRuns"), -1);
}

TEST_F(Programs, TheOfferComesAtEveryFourthEndUntilItIsDeclined)
{
    Offer("Quavern");
    // Whether the test group is on can differ from draw to draw, so the draw is repeated until it
    // is.
    while (!IsSplitTestOn("CFRc"))
        ClearSplitTests();

    constexpr int kAskLater = 123, kNoThanks = 124;
    Script script;
    int runs = 0;
    for (const auto& [button, run] : {std::pair{kAskLater, 4}, std::pair{kNoThanks, 8}}) {
        // The handlers run after this loop has ended, so button and run are copied. runs is taken
        // by reference, because its value at the moment the dialog opens is what counts.
        script.InDialog("Optional Extras for Tolvane", [&runs, button = button, run = run](Driver& user) {
            EXPECT_EQ(runs, run);
            user.Click(button);
        });
    }
    // Goes on to 13 so that run 12, the next multiple of four, is passed. No answer is queued for
    // it, as the offer was declined at run 8.
    for (runs = 1; runs < 14; ++runs)
        OfferRelatedPrograms();
}

TEST_F(Programs, TheInstallerStartsABuildInTheUsersLanguageOrGoesOnInEnglish)
{
    constexpr int kInstall = 1002, kContinue = 1003;
    SetSetting("Servers", "Components", m_server.Host());
    // Only the German build is served.
    m_server.ServeSigned("/components/de/tolvanemaci.zip", Package("tolvane"));
    // A failed ASSERT returns from this lambda only, so the handler that called it goes on.
    const auto waitFor = [](Driver& user, const char* text) {
        ASSERT_TRUE(Eventually([&] { return user.VisibleText().find(text) != std::string::npos; }));
    };

    Script script;
    script.InDialog("Installing Tolvane v 15.00", [&](Driver& user) {
        waitFor(user, "Souhaitez-vous");
        user.Click(kContinue);
    });
    script.When([] { return GetModalWindow() && GetModalWindow()->GetButtonText(kCommandCancel) == "Skip All"; },
                [] { Driver(*GetModalWindow()).Click(kCommandCancel); });
    // False means that this program carries on by itself; true, as in the German case below, means
    // that another build was started in its place.
    EXPECT_FALSE(RunInstallerWizard("fr"));
    EXPECT_EQ(GetSetting("Settings", "RelatedRuns"), "0");

    script.InDialog("Installing Tolvane v 15.00", [&](Driver& user) {
        waitFor(user, "deutsche Version");
        user.Click(kInstall);
    });
    EXPECT_TRUE(RunInstallerWizard("de"));
    EXPECT_TRUE(HasRun("tolvane"));
}

TEST(InstallSteps, ReplaceOnlyTheSharedFilesThatAreThePrograms)
{
    for (const std::string file : {"templates/gradient/template.xml", "templates/gradient/own.xml"}) {
        WriteTestFile("source/" + file, "new");
        WriteTestFile("shared/" + file, "old");
    }
    // This file has no counterpart in the shared folder, so it is simply added.
    WriteTestFile("source/more/missing", "new");
    // The result is the failure, if there was one, so false means success.
    EXPECT_FALSE(CompleteSharedInstallFiles(TestPath("source"), TestPath("shared")));

    EXPECT_EQ(ReadText(TestPath("shared/templates/gradient/template.xml")), "new");
    EXPECT_EQ(ReadText(TestPath("shared/templates/gradient/own.xml")), "old");
    EXPECT_EQ(ReadText(TestPath("shared/more/missing")), "new");
}

// A disk that fills during the copy leaves no file cut short, and the copy is not done until a later one is whole.
TEST(InstallSteps, ASharedCopyThatTheDiskCutsShortIsFinishedAtALaterStart)
{
    TOLVANE_NEEDS_ROOT("mounting a small disk");
    // Three pictures take 900,000 bytes. The disk of 700k has 716,800, enough for two of them, and
    // the later 2m has room for all.
    const std::string picture(300'000, 'p');
    const LStringList files = {"templates/a/back.jpg", "templates/b/back.jpg", "templates/c/back.jpg"};
    for (const std::string& file : files)
        WriteTestFile("source/" + file, picture);
    const std::string shared = TestPath("shared");
    // The small disk is mounted over this folder, so the folder has to exist first.
    ASSERT_TRUE(CreateFolderRecursive(shared));
    const SmallDisk disk(shared, "700k");
    // ListTree also lists folders, which would upset the counts.
    const auto filesIn = [](const std::string& folder) {
        LStringList paths = ListTree(folder);
        std::erase_if(paths, [](const std::string& path) { return path.ends_with('/'); });
        return paths;
    };

    const std::optional<SharedCopyFailure> failure = CompleteSharedInstallFiles(TestPath("source"), shared);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, ENOSPC);
    // Only the start of the path is checked, so the test does not depend on which file is copied
    // last.
    EXPECT_THAT(failure->path, StartsWith(shared + "/templates/"));
    // The third file must be absent, not short: a cut-off copy could later pass for a finished
    // one.
    EXPECT_EQ(filesIn(shared).size(), 2U);
    for (const std::string& path : filesIn(shared))
        EXPECT_EQ(GetFileSize(PathCombine(shared, path)), picture.size()) << path;

    // Remounting enlarges the disk in place, so the two whole files are still there when the copy
    // is resumed.
    ASSERT_EQ(mount(nullptr, shared.c_str(), nullptr, MS_REMOUNT, "size=2m"), 0) << SystemErrorText(errno);
    EXPECT_FALSE(CompleteSharedInstallFiles(TestPath("source"), shared));
    EXPECT_EQ(filesIn(shared), files);
}

} // namespace
} // namespace tolvane
