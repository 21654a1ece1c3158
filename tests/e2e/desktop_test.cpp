// The program on a real display, with real input.
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/settings.h"
#include "tests/gui/support/desktop.h"
#include "tests/support/fake_program.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

#include <QImage>

#include <chrono>
#include <csignal>
#include <filesystem>

namespace tolvane::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

TEST(FirstRun, LeadsFromTheNewDiscDialogToABurnedAudioCd)
{
    const std::string mainWindow = "Tolvane by Qor Software - Untitled.tvp";
    const SimulatedDrive drive("A", "CD-R");
    const Desktop desktop;
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane")});

    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));
    desktop.Xdotool({"key", "Return"});
    ASSERT_TRUE(desktop.WaitForActiveWindow(mainWindow));

    // A second launch adds the track, and opens the burn dialog.
    const GalleryRun second = desktop.Start({BuildPath("bin/tolvane"), MakeTone("song.flac"), "-burn"});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Burn Audio CD"));
    ASSERT_TRUE(WaitUntil([&] {
        if (!drive.WasAskedToRecord())
            desktop.Xdotool({"key", "Return"});
        return drive.IsTrayOpen();
    }));
    EXPECT_TRUE(FileExists(drive.PathOf("disc.cue")));
}

// Where things are in the client areas of the new-disc dialog, the burn dialog and the main window.
constexpr PixelPoint kDataCdChoice{37, 128};
constexpr PixelRect kDiscChoiceMarks{28, 40, 18, 200};
constexpr PixelPoint kBurnLabelField{359, 238};
constexpr PixelPoint kDiscNameField{280, 260};
constexpr PixelPoint kFirstTreeChild{86, 188};
constexpr PixelPoint kEmptyTreeSpace{200, 450};

class DesktopJourney : public testing::Test {
protected:
    PixelPoint At(PixelPoint point) const
    {
        const PixelRect window = desktop.ActiveWindowRect();
        return {window.x + point.x, window.y + point.y};
    }

    void Keys(const LStringList& keys) const
    {
        LStringList command{"key", "--delay", "50"};
        command.insert(command.end(), keys.begin(), keys.end());
        desktop.Xdotool(command);
    }

    // Presses the keys, and waits for the window that they bring up.
    void KeysFor(const LStringList& keys, const std::string& window) const
    {
        ASSERT_TRUE(desktop.Press(keys, window)) << "the keyboard is with \"" << desktop.GetActiveWindowTitle() << '"';
    }

    // Types the path into the file panel that has the keyboard, and confirms it.
    void AnswerFilePanel(const std::string& title, const std::string& path) const
    {
        ASSERT_TRUE(desktop.AnswerWindow(title, path))
            << "the keyboard is with \"" << desktop.GetActiveWindowTitle() << '"';
    }

    // Adds a file through the panel of Add File(s), back to the main window of that title.
    void AddFile(const std::string& path, const std::string& window) const
    {
        KeysFor({"alt+a"}, "Locate File(s)");
        AnswerFilePanel("Locate File(s)", path);
        ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    }

    // Burns the file as a data CD on the drive, which holds the first write until its faults are cleared. Returns once
    // the progress window has the keyboard.
    GalleryRun StartHeldBurn(SimulatedDrive& drive, const std::string& file) const
    {
        GalleryRun program = desktop.Start({BuildPath("bin/tolvane"), "-type", "datacd", file});
        EXPECT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
        drive.Stall(SimulatedDrive::kWrite, 3);
        KeysFor({"ctrl+x"}, "Burn CD (ISO)");
        Keys({"Return"});
        EXPECT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));
        EXPECT_TRUE(desktop.WaitForActiveWindow("Burn Data CD (ISO)"));
        return program;
    }

    // A launch as a menu entry or an icon starts one. It prints what it says, and then the status that it ends with.
    GalleryRun LaunchFromDesktop(const LStringList& arguments) const
    {
        LStringList command{"sh", "-c", R"("$0" "$@" 2>&1; echo status $?)", BuildPath("bin/tolvane")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return desktop.Start(command);
    }

    // A launch as a script makes one, which it kills after that many seconds at the latest. It prints its process's
    // number ("pid N"), then what it says, then the status that it ends with.
    GalleryRun LaunchWithin(int seconds, const LStringList& arguments) const
    {
        LStringList command{"sh", "-c", R"(timeout -s KILL "$0" "$@" 2>&1 & echo pid $!; wait $!; echo status $?)",
                            std::to_string(seconds), BuildPath("bin/tolvane")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return desktop.Start(command);
    }

    // Presses each key once its window has the keyboard: a window of that title that is not the one of the key
    // before, since a box may follow another of the same title. Saves a screenshot of each, named after the turn.
    void AnswerInTurn(const std::vector<std::pair<std::string, std::string>>& turns, const std::string& name) const
    {
        std::string answered;
        for (size_t turn = 0; turn < turns.size(); ++turn) {
            const auto& [title, key] = turns[turn];
            ASSERT_TRUE(WaitUntil([&] {
                return desktop.GetActiveWindowTitle() == title && desktop.Xdotool({"getactivewindow"}) != answered;
            })) << "the keyboard is with \""
                << desktop.GetActiveWindowTitle() << '"';
            answered = desktop.Xdotool({"getactivewindow"});
            desktop.SaveScreenshot(TestPath(FormatString("%s-%d.png", name, turn)));
            Keys({key});
        }
    }

    // The program with a data CD that holds a.txt, the user's unsaved work.
    GalleryRun StartWithDataCd() const
    {
        return desktop.Start({BuildPath("bin/tolvane"), "-type", "datacd", WriteTestFile("a.txt", "a")});
    }

    // Saves a project that has no file yet under the name given.
    void SaveProjectAs(const std::string& name) const
    {
        KeysFor({"ctrl+s"}, "Save Project");
        AnswerFilePanel("Save Project", TestPath(name));
        ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - " + name));
    }

    Desktop desktop;
};

TEST_F(DesktopJourney, DataDiscIsNamedFilledRenamedSavedReopenedAndWrittenToAnImage)
{
    const std::string untitled = "Tolvane by Qor Software - Untitled.tvp";
    WriteTestFile("photos/beach & <sea>.jpg", "sand");
    WriteTestFile("notes.txt", "notes");
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane")});

    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));
    desktop.Click(At(kDataCdChoice));
    desktop.Click(At(kDiscNameField));
    Keys({"ctrl+a"});
    desktop.Xdotool({"type", "HOLIDAY"});
    KeysFor({"Return"}, untitled);

    // A folder dropped from another program, and a file from the panel.
    const PixelPoint dropPoint = At(kEmptyTreeSpace);
    const GalleryRun source =
        desktop.StartGallery("opengl", {{"GALLERY_DRAGGED_URIS", "file://" + TestPath("photos") + "\r\n"}});
    desktop.Drag(At({100, 60}), dropPoint);
    desktop.Click(dropPoint);
    ASSERT_TRUE(desktop.WaitForActiveWindow(untitled));
    AddFile(TestPath("notes.txt"), untitled);
    SaveProjectAs("first.tvp");

    // On a loaded machine the tree can still be taking in the added file when the click comes, and the rename goes
    // nowhere: it is tried again until a save holds it.
    const auto renamed = [&] { return ReadText(TestPath("first.tvp")).find("read me.txt") != std::string::npos; };
    for (int attempt = 0; attempt < 3 && !renamed(); ++attempt) {
        desktop.Click(At(kFirstTreeChild)); // notes.txt comes before photos
        Keys({"F2", "ctrl+a"});
        desktop.Xdotool({"type", "read me.txt"});
        Keys({"Return", "ctrl+s"});
        (void)WaitUntil(renamed, 10'000);
    }
    EXPECT_THAT(ReadText(TestPath("first.tvp")), testing::AllOf(HasSubstr("HOLIDAY"), HasSubstr("read me.txt"),
                                                                HasSubstr("beach &amp; &lt;sea&gt;.jpg")));

    KeysFor({"ctrl+o"}, "Select a project file to open");
    AnswerFilePanel("Select a project file to open", TestPath("first.tvp"));
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - first.tvp"));
    KeysFor({"ctrl+shift+s"}, "Save Project");
    AnswerFilePanel("Save Project", TestPath("second.tvp"));
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - second.tvp"));
    EXPECT_EQ(ReadText(TestPath("second.tvp")), ReadText(TestPath("first.tvp")));

    Keys({"ctrl+g"}); // writes to an image from now on: pressed once, since a second press would undo it
    KeysFor({"ctrl+x"}, "Burn CD (ISO)");
    KeysFor({"Return"}, "Select enter an ISO Image to create");
    AnswerFilePanel("Select enter an ISO Image to create", TestPath("holiday.iso"));
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
    Keys({"Return"});
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/photos/beach & <sea>.jpg", "-i", "holiday.iso"}), "sand");
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/read me.txt", "-i", "holiday.iso"}), "notes");
    EXPECT_THAT(RunTool({"isoinfo", "-d", "-i", "holiday.iso"}), HasSubstr("Volume id: HOLIDAY"));
}

TEST_F(DesktopJourney, TheNewDiscDialogIsWorkedFromTheKeyboard)
{
    const std::string untitled = "Tolvane by Qor Software - Untitled.tvp";
    WriteTestFile("notes.txt", "notes");
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane")});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));

    // The disc types are one stop for Tab, chosen with the arrows; a name that is refused can be put right at once.
    Keys({"Down", "Down", "Down", "Tab", "ctrl+a"});
    desktop.Xdotool({"type", "FAR TOO LONG A NAME"});
    Keys({"Return", "ctrl+a"});
    desktop.Xdotool({"type", "KEYS"});
    KeysFor({"Return"}, untitled);
    AddFile(TestPath("notes.txt"), untitled);
    SaveProjectAs("keys.tvp");
    EXPECT_THAT(ReadText(TestPath("keys.tvp")),
                testing::AllOf(HasSubstr("type=\"3\""), HasSubstr("<DiskLabel>KEYS</DiskLabel>")));
}

// As on the desktop's own dialogs, each button answers Alt and a letter of its caption, which is underlined.
TEST_F(DesktopJourney, ADialogsButtonsAnswerAltAndTheirLetter)
{
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane")});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));
    KeysFor({"alt+c"}, "Tolvane by Qor Software - Untitled.tvp"); // Cancel
}

TEST_F(DesktopJourney, ReturnPressesTheButtonThatHasTheKeyboardElseTheDefaultOne)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    const SimulatedDrive drive("A", "CD-R");
    const GalleryRun program =
        desktop.Start({BuildPath("bin/tolvane"), "-type", "datacd", WriteTestFile("notes.txt", "notes")});
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));

    // Back past the default button to Cancel. A burn would hold the window, and its message would take the keys.
    KeysFor({"ctrl+x"}, "Burn CD (ISO)");
    Keys({"shift+Tab", "shift+Tab", "Return"});
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    KeysFor({"ctrl+x"}, "Burn CD (ISO)");
    EXPECT_FALSE(drive.WasAskedToRecord());

    desktop.Click(At(kBurnLabelField));
    Keys({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return drive.WasAskedToRecord(); }));
}

TEST_F(DesktopJourney, ADialogShowsWhereTheKeyboardIsFromTheStart)
{
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane")});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));
    const PixelRect window = desktop.ActiveWindowRect();

    // The style frames the mark of a radio button that has the keyboard in the colour of a selection.
    const auto framedMarks = [&] {
        desktop.SaveScreenshot(TestPath("screen.png"));
        const QImage screen(TestPath("screen.png").c_str());
        int framed = 0;
        for (int y = kDiscChoiceMarks.y; y < kDiscChoiceMarks.Bottom(); ++y) {
            for (int x = kDiscChoiceMarks.x; x < kDiscChoiceMarks.Right(); ++x) {
                const QColor pixel = screen.pixelColor(window.x + x, window.y + y);
                framed += pixel.blue() - pixel.red() > 60;
            }
        }
        return framed;
    };
    EXPECT_TRUE(WaitUntil([&] { return framedMarks() > 0; }, 10'000));
    Keys({"Down"});
    EXPECT_TRUE(WaitUntil([&] { return framedMarks() > 0; }, 10'000));
}

TEST_F(DesktopJourney, F1AndAltHBringTheHelp)
{
    const std::string untitled = "Tolvane by Qor Software - Untitled.tvp";
    const FakeProgram browser("xdg-open");
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane")});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));

    // The help of the window that has the keyboard.
    Keys({"F1"});
    EXPECT_THAT(browser.WaitForCalls(1).back(), HasSubstr("wizarddlg"));
    KeysFor({"Return"}, untitled);
    Keys({"F1"});
    EXPECT_THAT(browser.WaitForCalls(2).back(), HasSubstr("index"));
    // Alt+H is the Help menu, whose first item has the keyboard.
    Keys({"alt+h", "Return"});
    EXPECT_THAT(browser.WaitForCalls(3).back(), HasSubstr("index"));
}

TEST_F(DesktopJourney, ShortcutsWorkOnALayoutOfAnotherScript)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    desktop.SetKeyboardLayouts("ru,us");
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane"), "-type", "datacd"});
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));

    // The key of A types a Cyrillic letter here. Without a Latin layout beside it, the key is known by its place.
    for (const char* layouts : {"ru,us", "ru"}) {
        desktop.SetKeyboardLayouts(layouts);
        KeysFor({"alt+Cyrillic_ef"}, "Locate File(s)");
        KeysFor({"Escape"}, window);
    }
}

TEST_F(DesktopJourney, BurnIsCancelledAndAFailureIsExplained)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    SimulatedDrive drive("A", "CD-R");
    const std::string file = WriteTestFile("big", NoiseBytes(2'000'000));
    const GalleryRun program = StartHeldBurn(drive, file);
    KeysFor({"Escape"}, "Tolvane");
    // Abort Anyway, which Return is not. The job may end before its window is seen again.
    ASSERT_TRUE(desktop.PressUntil("alt+a", "Tolvane", [&] { return desktop.GetActiveWindowTitle() != "Tolvane"; }));
    drive.ClearFaults();
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    EXPECT_TRUE(WaitUntil([&] { return !drive.IsLocked(); }));

    // The cancelled disc is spoilt; on a new one the file that has gone is named.
    drive.InsertBlank("CD-R");
    DeleteFile(file);
    KeysFor({"ctrl+x"}, "Burn CD (ISO)");
    KeysFor({"Return"}, "Burning Errors");
    desktop.SaveScreenshot(TestPath("error.png"));
    KeysFor({"Return"}, window);
    EXPECT_FALSE(FileExists(drive.PathOf("disc.iso")));
}

// At scale 1, the smallest screen that is still common. The Disc Menu Creator is the largest dialog.
TEST(SmallScreen, HoldsTheMainWindowAndTheDiscMenuCreatorWhole)
{
    constexpr PixelSize kScreen{1024, 768};
    const Desktop desktop(kScreen);
    const auto fits = [&](const PixelRect& client) {
        return client.x > 0 && client.y > 0 && client.Right() < kScreen.width && client.Bottom() < kScreen.height;
    };
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane"), "-type", "videodvd", MakeClip("a.mp4")});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    const PixelRect window = desktop.ActiveWindowRect();
    EXPECT_TRUE(fits(window)) << window.x << "," << window.y << " " << window.width << "x" << window.height;

    constexpr PixelPoint kCreateMenuButton{80, 130};
    desktop.Click({window.x + kCreateMenuButton.x, window.y + kCreateMenuButton.y});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Disc Menu Creator"));
    const PixelRect dialog = desktop.ActiveWindowRect();
    EXPECT_TRUE(fits(dialog)) << dialog.x << "," << dialog.y << " " << dialog.width << "x" << dialog.height;
    desktop.SaveScreenshot(TestPath("menu_creator.png"));
}

// Escape asks whether to abort; a Return that follows it at once must not spoil the disc.
TEST_F(DesktopJourney, EscapeAndReturnDuringABurnKeepItGoing)
{
    SimulatedDrive drive("A", "CD-R");
    const GalleryRun program = StartHeldBurn(drive, WriteTestFile("big", NoiseBytes(2'000'000)));
    KeysFor({"Escape"}, "Tolvane");
    KeysFor({"Return"}, "Burn Data CD (ISO)");
    drive.ClearFaults();
    EXPECT_TRUE(WaitUntil([&] { return !drive.IsLocked(); }));
    EXPECT_THAT(RunTool({"isoinfo", "-J", "-f", "-i", drive.PathOf("disc.iso")}), HasSubstr("/big"));
}

// The tree shows a name as standard error does: controls that would make it read as another name, and bytes that are
// no UTF-8, are made visible. A burn says what the disc makes of each name that it changes.
TEST_F(DesktopJourney, TheTreeShowsNamesAsTheyAreAndABurnSaysWhatTheDiscMakesOfThem)
{
    const std::string untitled = "Tolvane by Qor Software - Untitled.tvp";
    LStringList line{"-type", "udfdvd"};
    for (const std::string name : {"bad\xff\xfename.txt", "new\nline.txt", "rtl\u202etxt.exe"})
        line.push_back(WriteTestFile(name, "x"));
    GalleryRun program = LaunchFromDesktop(line);
    ASSERT_TRUE(desktop.WaitForActiveWindow(untitled));
    desktop.Click(At(kFirstTreeChild));

    // What each row shows reaches the clipboard from its name's editor.
    LStringList shown;
    for (int row = 0; row < 3; ++row) {
        Keys({"F2", "ctrl+a", "ctrl+c", "Escape"});
        shown.push_back(desktop.ReadClipboard());
        Keys({"Down"});
    }
    desktop.SaveScreenshot(TestPath("names.png"));
    EXPECT_THAT(shown, testing::ElementsAre("bad\\xff\\xfename.txt", "new\\x0aline.txt", "rtl\\u202etxt.exe"));

    Keys({"ctrl+g"}); // to an image file
    KeysFor({"ctrl+x"}, "Burn DVD (UDF)");
    KeysFor({"Return"}, "Select enter an ISO Image to create");
    AnswerFilePanel("Select enter an ISO Image to create", TestPath("names.iso"));
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
    desktop.SaveScreenshot(TestPath("burned.png"));
    Keys({"Return"});
    EXPECT_THAT(program.WaitFor("tolvane: /bad"), testing::Optional(HasSubstr("is named badÿþname.txt on the disc")));
    EXPECT_THAT(program.WaitFor("tolvane: /new"), testing::Optional(HasSubstr("is named new_line.txt on the disc")));
    const std::string listing = RunTool({"7z", "l", "-slt", TestPath("names.iso")});
    EXPECT_THAT(listing, AllOf(HasSubstr("Path = badÿþname.txt\n"), HasSubstr("Path = new_line.txt\n")));
}

// A file manager may name this computer as the host of a dropped file; a file of another host is not this one's file
// of that path.
TEST_F(DesktopJourney, ADroppedFileOfAnotherHostIsRefusedByName)
{
    const std::string untitled = "Tolvane by Qor Software - Untitled.tvp";
    const std::string here = WriteTestFile("here.txt", "here");
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane"), "-type", "datacd"});
    ASSERT_TRUE(desktop.WaitForActiveWindow(untitled));
    const PixelPoint dropPoint = At(kEmptyTreeSpace);
    const GalleryRun source = desktop.StartGallery(
        "opengl", {{"GALLERY_DRAGGED_URIS", "file://otherhost/etc/passwd\r\nfile://localhost" + here + "\r\n"}});
    desktop.Drag(At({100, 60}), dropPoint);
    desktop.Click(dropPoint);
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane")); // "File ignored", naming it
    desktop.SaveScreenshot(TestPath("refused.png"));
    KeysFor({"Return"}, untitled);
    SaveProjectAs("dropped.tvp");
    const std::string project = ReadText(TestPath("dropped.tvp"));
    EXPECT_THAT(project, HasSubstr(here));
    EXPECT_THAT(project, Not(HasSubstr("/etc/passwd")));
}

// Too much for the disc in the drive is asked about once: the burn dialog settles on that same disc.
TEST_F(DesktopJourney, TooMuchForTheDiscIsAskedAboutOnce)
{
    SimulatedDrive drive("A", "CD-R");
    const std::string big = WriteTestFile("big", "");
    std::filesystem::resize_file(big, 900'000'000);
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane"), "-type", "datacd", big});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    KeysFor({"ctrl+x"}, "Tolvane"); // Disc Capacity Exceeded
    desktop.SaveScreenshot(TestPath("exceeded.png"));
    KeysFor({"Return"}, "Burn CD (ISO)");
    Keys({"Return"});
    const bool explained = desktop.WaitForActiveWindow("Burning Errors");
    desktop.SaveScreenshot(TestPath("after.png"));
    EXPECT_TRUE(explained) << "the keyboard is with \"" << desktop.GetActiveWindowTitle() << '"';
    EXPECT_FALSE(drive.WasAskedToRecord());
}

// The title spells a project's name as the tree does: its direction controls and line breaks do not act.
TEST_F(DesktopJourney, TheTitleSpellsTheProjectsNameAsItIs)
{
    const std::string file = WriteTestFile("a.txt", "a");
    for (const auto& [name, shown] : {std::pair<std::string, std::string>{"evil\u202eexe.tvp", "evil\\u202eexe.tvp"},
                                      {"two\nlines.tvp", "two\\x0alines.tvp"}}) {
        const std::string project = WriteTestFile(
            name, FormatString(R"(<TolvaneProject type="3"><File name="a.txt">%s</File></TolvaneProject>)", file));
        const GalleryRun program = desktop.Start({BuildPath("bin/tolvane"), project});
        ASSERT_TRUE(
            WaitUntil([&] { return desktop.GetActiveWindowTitle().starts_with("Tolvane by Qor Software - "); }));
        desktop.SaveScreenshot(TestPath(FormatString("title-%zu.png", name.size())));
        EXPECT_EQ(desktop.GetActiveWindowTitle(), "Tolvane by Qor Software - " + shown);
    }
}

// A busy window takes no line, but a launch from the desktop does not stay behind with a box of its own: a plain one
// brings the window forward, and one whose line is dropped says so and ends.
TEST_F(DesktopJourney, ALaunchDuringABurnEndsAtOnce)
{
    SimulatedDrive drive("A", "CD-R");
    const GalleryRun program = StartHeldBurn(drive, WriteTestFile("big", NoiseBytes(2'000'000)));
    GalleryRun plain = LaunchFromDesktop({});
    EXPECT_EQ(plain.WaitFor("status"), "status 0");
    GalleryRun adding = LaunchFromDesktop({WriteTestFile("more.txt", "more")});
    EXPECT_EQ(adding.WaitFor("status"), "status 1");
    EXPECT_THAT(adding.Lines(), Contains(HasSubstr("busy burning a disc, so this command line was dropped")));
    // A script learns that an instance answers, whatever it is doing.
    GalleryRun asking = LaunchFromDesktop({"-testapi"});
    EXPECT_EQ(asking.WaitFor("status"), "status 0");
    desktop.SaveScreenshot(TestPath("burning.png"));

    drive.ClearFaults();
    EXPECT_TRUE(WaitUntil([&] { return !drive.IsLocked(); }));
    EXPECT_THAT(RunTool({"isoinfo", "-J", "-f", "-i", drive.PathOf("disc.iso")}), Not(HasSubstr("more.txt")));
}

// A hidden run never shows its window while it works. A plain launch meanwhile is taken, and brings the window up once
// the work is done.
TEST_F(DesktopJourney, ALaunchDuringAHiddenBurnEndsAtOnceAndTheWindowComesAfterIt)
{
    SimulatedDrive drive("A", "CD-R");
    drive.Stall(SimulatedDrive::kWrite, 1);
    const GalleryRun hidden = desktop.Start({BuildPath("bin/tolvane"), "-hide", "-drive", drive.Name(), "-type",
                                             "datacd", "-file", WriteTestFile("a.txt", "a"), "-burn"});
    ASSERT_TRUE(WaitUntil([&] { return drive.HasStalled(); }));
    GalleryRun plain = LaunchFromDesktop({});
    EXPECT_EQ(plain.WaitFor("status"), "status 0");
    GalleryRun adding = LaunchFromDesktop({WriteTestFile("more.txt", "more")});
    EXPECT_EQ(adding.WaitFor("status"), "status 1");
    EXPECT_THAT(adding.Lines(), Contains(HasSubstr("busy burning a disc, so this command line was dropped")));
    EXPECT_FALSE(desktop.HasWindow("Tolvane by Qor Software - Untitled.tvp"));

    drive.ClearFaults();
    EXPECT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    EXPECT_THAT(RunTool({"isoinfo", "-J", "-f", "-i", drive.PathOf("disc.iso")}), Not(HasSubstr("more.txt")));
}

// A dialog or a question of the window waits for its user; a line that comes meanwhile fails after a while, naming
// what is open, and its launch ends with it.
TEST_F(DesktopJourney, ALineThatWaitsForTheUserOfTheWindowFailsAndItsLaunchEnds)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    const std::string file = WriteTestFile("a.txt", "a");
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane")});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));
    GalleryRun fromDesktop = LaunchFromDesktop({file});
    EXPECT_EQ(fromDesktop.WaitFor("status"), "status 1");
    EXPECT_THAT(fromDesktop.Lines(),
                Contains(HasSubstr("because its window \"Select a New Disc to Burn\" is open, so nothing was done.")));

    // Adding the file leaves work to save, which a new disc asks about in a box of the program's name.
    KeysFor({"Escape"}, window);
    GalleryRun adding = LaunchFromDesktop({"-type", "datacd", file});
    ASSERT_EQ(adding.WaitFor("status"), "status 0");
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    KeysFor({"ctrl+n"}, "Tolvane");
    std::vector<GalleryRun> launches;
    for (const LStringList& line : {LStringList{"-hide", "-exit"}, LStringList{WriteTestFile("b.txt", "b")}})
        launches.push_back(LaunchFromDesktop(line));
    for (GalleryRun& launch : launches) {
        EXPECT_EQ(launch.WaitFor("status"), "status 1");
        EXPECT_THAT(launch.Lines(), Contains(HasSubstr("because its message box \"Save Project\" is open")));
    }
    desktop.SaveScreenshot(TestPath("question.png"));
}

using Clock = std::chrono::steady_clock;

int ProcessIdOf(GalleryRun& launch)
{
    const std::optional<std::string> line = launch.WaitFor("pid ");
    return line ? std::stoi(line->substr(4)) : 0;
}

// What a line brought about reaches its launch as soon as it is known. The window shows its user the same in a box,
// which waits for that user alone.
TEST_F(DesktopJourney, ALaunchHandedToAShownWindowEndsWithItsLineWhateverTheWindowShows)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    const GalleryRun program = StartWithDataCd();
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    const struct {
        LStringList line;
        std::string status;
        std::string text;
    } cases[] = {
        {{"-brun"}, "status 1", "-brun: unknown switch, so nothing was done."},
        {{"-copies", "0"}, "status 1", "-copies 0: the number of copies is a whole number from 1 to 99"},
        {{"-label", "a/b", "-exit"}, "status 1", "-label a/b: "},
        {{"-help"}, "status 1", "-help: unknown switch, so nothing was done."},
        {{"-drive", TestPath("out.iso"), "-burn"}, "status 0", "has successfully created the ISO image file."},
    };
    for (const auto& [line, status, text] : cases) {
        SCOPED_TRACE(line.front());
        GalleryRun launch = LaunchWithin(30, line);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(launch.WaitFor("status"), status);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
        EXPECT_THAT(launch.Lines(), Contains(HasSubstr(text)));
        ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
        KeysFor({"Return"}, window);
    }
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/a.txt", "-i", TestPath("out.iso")}), "a");

    // A job that fails says why, and the window explains it in its own dialog.
    DeleteFile(TestPath("a.txt"));
    GalleryRun failing = LaunchWithin(30, {"-drive", TestPath("spoilt.iso"), "-burn"});
    EXPECT_EQ(failing.WaitFor("status"), "status 1");
    EXPECT_THAT(failing.Lines(), Contains(HasSubstr("A source file cannot be read")));
    EXPECT_TRUE(desktop.WaitForActiveWindow("Burning Errors"));
}

// The first launch, which becomes the window, also says on standard error why its line was refused.
TEST_F(DesktopJourney, AWrongLineOfTheFirstLaunchIsPrintedBesideTheWindowsBox)
{
    GalleryRun program = LaunchWithin(30, {"-help"});
    const int process = ProcessIdOf(program);
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
    ASSERT_EQ(kill(process, SIGTERM), 0);
    EXPECT_EQ(program.WaitFor("status"), "status 143");
    EXPECT_THAT(program.Lines(), Contains(HasSubstr("-help: unknown switch, so nothing was done.")));
}

// Every modal dialog holds a line for a while at most, the file dialogs too; the line then fails naming it, and
// nothing of it is done once the dialog has closed.
TEST_F(DesktopJourney, ALineBehindAFileDialogFailsNamingItAndIsNotDoneLater)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    const GalleryRun program = StartWithDataCd();
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    const std::string late = WriteTestFile("late.txt", "late");
    for (const auto& [keys, dialog] : {std::pair<std::string, std::string>{"ctrl+s", "Save Project"},
                                       {"alt+a", "Locate File(s)"},
                                       {"ctrl+o", "Select a project file to open"}}) {
        SCOPED_TRACE(dialog);
        KeysFor({keys}, dialog);
        std::vector<GalleryRun> launches;
        for (const LStringList& line : {LStringList{late}, LStringList{"-hide", "-exit"}})
            launches.push_back(LaunchWithin(30, line));
        for (GalleryRun& launch : launches) {
            EXPECT_EQ(launch.WaitFor("status"), "status 1");
            EXPECT_THAT(launch.Lines(),
                        Contains(HasSubstr("because its window \"" + dialog + "\" is open, so nothing was done.")));
        }
        KeysFor({"Escape"}, window);
    }
    SaveProjectAs("after.tvp");
    EXPECT_THAT(ReadText(TestPath("after.tvp")), testing::AllOf(HasSubstr("a.txt"), Not(HasSubstr("late.txt"))));
}

// A signal that ends a launch ends its line: the question that the line waits on goes, and what the line asked for
// is not done. The window and its work stay as they were.
TEST_F(DesktopJourney, ASignalToALaunchTakesItsLinesQuestionAway)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    const std::string project =
        WriteTestFile("p.tvp", FormatString(R"(<TolvaneProject type="3"><File name="b.txt">%s</File></TolvaneProject>)",
                                            WriteTestFile("b.txt", "b")));
    const GalleryRun program = StartWithDataCd();
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    const struct {
        LStringList line;
        std::string question;
        int signal;
    } cases[] = {
        {{"-load", project}, "Save Project", SIGTERM},
        {{"-exit"}, "Confirm Exit", SIGTERM},
        {{"-hide", "-exit"}, "Confirm Exit", SIGHUP},
    };
    for (const auto& [line, question, signal] : cases) {
        SCOPED_TRACE(line.back());
        GalleryRun launch = LaunchWithin(60, line);
        const int process = ProcessIdOf(launch);
        ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane")) << question;
        ASSERT_EQ(kill(process, signal), 0);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(launch.WaitFor("status"), FormatString("status %d", 128 + signal));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_THAT(launch.Lines(), Contains(HasSubstr("so the running Tolvane ended its command line too.")));
        EXPECT_THAT(launch.Lines(), Not(Contains(HasSubstr("replaces the compilation"))));
        EXPECT_TRUE(desktop.WaitForActiveWindow(window));
    }
    SaveProjectAs("after.tvp");
    EXPECT_THAT(ReadText(TestPath("after.tvp")), testing::AllOf(HasSubstr("a.txt"), Not(HasSubstr("b.txt"))));
}

// A question that a handed-over line raises, and that the user of the window backs out of, ends that line where it
// was asked: nothing that the line holds is done, and the compilation stays as it was. Only a No that the user chose
// lets a project replace unsaved work.
TEST_F(DesktopJourney, AQuestionThatTheUserBacksOutOfEndsItsLine)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    const std::string tone = MakeTone("tone.wav", 2);
    const std::string project =
        WriteTestFile("p.tvp", FormatString(R"(<TolvaneProject type="3"><File name="b.txt">%s</File></TolvaneProject>)",
                                            WriteTestFile("b.txt", "b")));
    const std::string big = WriteTestFile("big.bin", "");
    std::filesystem::resize_file(big, uintmax_t{800} << 20); // more than a CD holds, and sparse
    const std::string videoFolder = TestPath("VIDEO_TS");
    WriteTestFile("VIDEO_TS/VTS_01_1.VOB", "v"); // without the files that tell a player what to play
    const GalleryRun program = StartWithDataCd();
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    // A launch that hands its line over completes the program's installation as it ends, which is no line's change.
    EXPECT_EQ(LaunchWithin(60, {}).WaitFor("status"), "status 0");
    const std::string settings = GetConfigFolder() + "/com.qorsoftware.tolvane/settings.ini";
    const std::string settingsBefore = ReadText(settings);
    const struct {
        LStringList line;
        std::string question;
        std::string answer;
        std::vector<std::pair<std::string, std::string>> keys{{"Tolvane", "Escape"}}; // a window and its key, in turn
    } cases[] = {
        {{"-type", "audio", "-file", tone, "-drive", TestPath("switch.iso"), "-burn"},
         "switch",
         "\"Confirm Switch\" was answered with Cancel, so nothing was done."},
        {{"-clear", "-type", "audio", "-file", tone},
         "switch-after-clear",
         "\"Confirm Switch\" was answered with Cancel, so nothing was done."},
        {{"-load", project}, "save-project", "\"Save Project\" was closed without an answer, so nothing was done."},
        {{"-load", project},
         "save-project-then-cancel",
         "The file dialog \"Save Project\" was cancelled, so nothing was done.",
         {{"Tolvane", "Return"}, {"Save Project", "Escape"}}},
        {{"-copies", "3", "-normalize", "90", "-file", big, "-drive", TestPath("big.iso"), "-burn"},
         "capacity",
         "\"Disc Capacity Exceeded\" was answered with Cancel, so nothing was done."},
        {{"-file", videoFolder, "-drive", TestPath("video.iso"), "-burn"},
         "incomplete-video",
         "\"Video DVD File\" was answered with Cancel, so nothing was done."},
    };
    for (const auto& [line, question, answer, keys] : cases) {
        SCOPED_TRACE(question);
        GalleryRun launch = LaunchWithin(60, line);
        AnswerInTurn(keys, question);
        EXPECT_EQ(launch.WaitFor("status"), "status 1");
        EXPECT_THAT(launch.Lines(), Contains(HasSubstr(answer)).Times(1));
        EXPECT_THAT(launch.Lines(), Not(Contains(HasSubstr("was cancelled."))));
        ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    }
    EXPECT_EQ(ReadText(settings), settingsBefore); // the copies and the level of -normalize among them
    EXPECT_FALSE(FileExists(TestPath("switch.iso")));
    EXPECT_FALSE(FileExists(TestPath("big.iso")));
    EXPECT_FALSE(FileExists(TestPath("video.iso")));
    SaveProjectAs("kept.tvp");
    const std::string kept = ReadText(TestPath("kept.tvp"));
    EXPECT_THAT(kept, AllOf(HasSubstr(R"(type="3")"), HasSubstr("a.txt"), Not(HasSubstr("tone.wav")),
                            Not(HasSubstr("b.txt")), Not(HasSubstr("big.bin")), Not(HasSubstr("VIDEO_TS"))));

    GalleryRun adding = LaunchWithin(60, {WriteTestFile("c.txt", "c")});
    EXPECT_EQ(adding.WaitFor("status"), "status 0");
    GalleryRun loading = LaunchWithin(60, {"-load", project});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
    Keys({"alt+n"});
    EXPECT_EQ(loading.WaitFor("status"), "status 0");
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - p.tvp"));
}

// Cancel between the copies of a burn or of a disc copy ends the line there: the disc already made stays made, the
// line says once which question ended it, and no job after it starts.
TEST_F(DesktopJourney, ACancelBetweenCopiesEndsTheLineAfterTheDiscsMade)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    WriteTestFile("source/s.txt", "s");
    RunTool({"genisoimage", "-quiet", "-J", "-o", TestPath("source.iso"), TestPath("source")});
    SimulatedDrive source("A", "CD-R");
    source.InsertImage("CD-R", TestPath("source.iso"));
    SimulatedDrive target("B", "CD-R");
    const GalleryRun program = StartWithDataCd();
    ASSERT_TRUE(desktop.WaitForActiveWindow(window));
    const struct {
        LStringList line;
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
        std::string done;
    } cases[] = {
        {{"-drive", source.Name(), "-copies", "2", "-copy", target.Name()},
         "copy",
         {{"Select the Drive to Copy From", "Return"}, {"Burn Target ISO Disc", "Return"}, {"Tolvane", "Escape"}},
         "Copy has completed successfully."},
        {{"-drive", target.Name(), "-copies", "2", "-burn", "-isocreate", TestPath("after.iso")},
         "burn",
         {{"Burn CD (ISO)", "Return"}, {"Tolvane", "Escape"}},
         "Burn has completed successfully."},
    };
    for (const auto& [line, name, keys, done] : cases) {
        SCOPED_TRACE(name);
        GalleryRun launch = LaunchWithin(30, line);
        AnswerInTurn(keys, name);
        ASSERT_EQ(launch.WaitFor("status"), "status 1");
        EXPECT_THAT(launch.Lines(), Contains(HasSubstr(done)));
        EXPECT_THAT(launch.Lines(),
                    Contains(HasSubstr("\"Ready to burn copy 2\" was answered with Cancel, so nothing more was done."))
                        .Times(1));
        EXPECT_THAT(launch.Lines(), Not(Contains(HasSubstr("cancelled"))));
        EXPECT_TRUE(FileExists(target.PathOf("disc.iso")));
        target.InsertBlank("CD-R");
        KeysFor({"Return"}, window); // the box that says the first disc is made
    }
    EXPECT_FALSE(FileExists(TestPath("after.iso")));
}

// The switch of a line is carried out before its -clear, wherever that stands: refused, it leaves the user's tracks
// where a -clear would have removed them, and nothing is burned. Nor does a -clear stay done when the user refuses
// the burn that follows it.
TEST_F(DesktopJourney, ARefusedSwitchKeepsTheTracksThatTheLinesClearWouldRemove)
{
    const SimulatedDrive drive("C", "DVD-R");
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane"), "-type", "audio", MakeTone("tone.wav", 2)});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    const struct {
        LStringList line;
        std::string question;
        std::string answer;
    } cases[] = {
        {{"-clear", "-type", "videodvd", "-drive", drive.Name(), "-file", MakeClip("v.mp4"), "-burn"},
         "switch-to-video",
         "\"Confirm Switch\" was answered with Cancel, so nothing was done."},
        {{"-clear", "-file", MakeTone("other.wav", 1), "-drive", TestPath("audio.iso"), "-burn"},
         "audio-to-image",
         "\"Burn Audio CD\" was answered with Cancel, so nothing was done."},
    };
    for (const auto& [line, question, answer] : cases) {
        SCOPED_TRACE(question);
        GalleryRun launch = LaunchWithin(60, line);
        ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
        desktop.SaveScreenshot(TestPath(question + ".png"));
        Keys({"Escape"});
        EXPECT_EQ(launch.WaitFor("status"), "status 1");
        EXPECT_THAT(launch.Lines(), Contains(HasSubstr(answer)));
        ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    }
    EXPECT_FALSE(drive.WasAskedToRecord());
    EXPECT_FALSE(FileExists(TestPath("audio.iso")));
    SaveProjectAs("kept.tvp");
    EXPECT_THAT(ReadText(TestPath("kept.tvp")),
                AllOf(HasSubstr("tone.wav"), Not(HasSubstr("v.mp4")), Not(HasSubstr("other.wav"))));
}

// The launch that opens the window says on standard error what became of its line at once, and its -exit does not
// wait for the user of the window: not on the box that says so, nor on saving the compilation that the line built.
TEST_F(DesktopJourney, TheFirstLaunchSaysItsOutcomeAndEndsWithoutAskingAboutWhatItBuilt)
{
    const std::string folder = TestPath("d");
    ASSERT_TRUE(CreateFolderRecursive(folder));
    WriteTestFile("d/a.txt", "a");
    GalleryRun launch =
        LaunchFromDesktop({"-type", "datacd", "-drive", TestPath("fe.iso"), "-file", folder, "-burn", "-exit"});
    EXPECT_EQ(launch.WaitFor("status"), "status 0");
    EXPECT_THAT(launch.Lines(), Contains(HasSubstr("has successfully created the ISO image file.")));
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/d/a.txt", "-i", TestPath("fe.iso")}), "a");
}

// The process ends with the outcome of its own line, however it is ended later: a script that removes its source
// once the burn has worked must not remove it after a burn that failed. A line handed over later changes nothing.
TEST_F(DesktopJourney, TheProcessEndsWithTheOutcomeOfItsOwnLineHoweverItIsEnded)
{
    const std::string window = "Tolvane by Qor Software - Untitled.tvp";
    SimulatedDrive drive("A", "CD-R");
    drive.Fail(SimulatedDrive::kWrite, 1, {SenseKey::MediumError, 0x0C, 0});
    const std::string file = WriteTestFile("a.txt", "a");
    const LStringList nothingToBurn = {"-type", "datacd", "-drive", TestPath("none.iso"), "-burn", "-exit"};
    enum class End { CloseBox, CloseBoxWithoutSaving, LaterExit, Signal };
    const struct {
        std::string name;
        LStringList line;
        std::vector<std::pair<std::string, std::string>> answers; // the windows that the line opens
        End end;
        std::string status;
        LStringList later; // a line handed over before the end
    } cases[] = {
        {"nothing to burn, closed", nothingToBurn, {}, End::CloseBox, "status 1"},
        {"nothing to burn, ended by a later -exit", nothingToBurn, {}, End::LaterExit, "status 1"},
        {"nothing to burn, ended by a signal", nothingToBurn, {}, End::Signal, "status 143"},
        {"a write that fails, closed without saving",
         {"-type", "datacd", "-file", file, "-drive", drive.Name(), "-burn", "-exit"},
         {{"Burn CD (ISO)", "Return"}, {"Burning Errors", "Return"}},
         End::CloseBoxWithoutSaving,
         "status 1"},
        {"a refused line, closed", {"-brun"}, {{"Tolvane", "Return"}}, End::CloseBox, "status 1"},
        {"a line that worked, then one that failed",
         {"-type", "datacd"},
         {},
         End::CloseBox,
         "status 0",
         {"-drive", TestPath("none.iso"), "-burn"}},
    };
    for (const auto& [name, line, answers, end, status, later] : cases) {
        SCOPED_TRACE(name);
        GalleryRun program = LaunchWithin(120, line);
        const int process = ProcessIdOf(program);
        AnswerInTurn(answers, "line");
        ASSERT_TRUE(desktop.WaitForActiveWindow(window))
            << "the keyboard is with \"" << desktop.GetActiveWindowTitle() << '"';
        if (!later.empty()) {
            GalleryRun handedOver = LaunchWithin(30, later);
            EXPECT_EQ(handedOver.WaitFor("status"), "status 1");
            ASSERT_TRUE(desktop.WaitForActiveWindow(window));
        }
        desktop.SaveScreenshot(TestPath("before-the-end.png"));
        switch (end) {
        case End::CloseBox:
            EXPECT_TRUE(desktop.PressUntil("alt+F4", window, [&] { return !desktop.HasWindow(window); }));
            break;
        case End::CloseBoxWithoutSaving:
            KeysFor({"alt+F4"}, "Tolvane");
            desktop.SaveScreenshot(TestPath("confirm-exit.png"));
            EXPECT_TRUE(desktop.PressUntil("alt+d", "Tolvane", [&] { return !desktop.HasWindow(window); }));
            break;
        case End::LaterExit:
            EXPECT_EQ(LaunchWithin(30, {"-exit"}).WaitFor("status"), "status 0");
            break;
        case End::Signal:
            ASSERT_EQ(kill(process, SIGTERM), 0);
            break;
        }
        EXPECT_EQ(program.WaitFor("status"), status);
    }
}

// A job that the user of the window cancels says so to the launch whose line it was, also where the burn has said
// something before, such as what the disc makes of a name.
TEST_F(DesktopJourney, ABurnCancelledInTheWindowTellsItsLaunch)
{
    const SimulatedDrive drive("A", "CD-R");
    const GalleryRun program = StartWithDataCd();
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    for (const LStringList& line : {LStringList{"-burn"}, LStringList{WriteTestFile("new\nline.txt", "x"), "-burn"}}) {
        SCOPED_TRACE(line.front());
        GalleryRun launch = LaunchWithin(30, line);
        ASSERT_TRUE(desktop.WaitForActiveWindow("Burn CD (ISO)"));
        Keys({"Escape"});
        EXPECT_EQ(launch.WaitFor("status"), "status 1");
        EXPECT_THAT(launch.Lines(), Contains(HasSubstr("The burn was cancelled.")));
        ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    }
    EXPECT_FALSE(drive.WasAskedToRecord());
}

// Some questions decline with Escape only what they offer, and the burn goes on: "No Blu-ray Burner" offers a list of
// burners, where one can be had, before the burn dialog; "Overwrite Confirmation" leads back to the burn dialog.
// Neither ends the line, and the user who then closes the burn dialog has cancelled the burn.
TEST_F(DesktopJourney, AQuestionThatDeclinesOnlyItsOfferIsNoRefusal)
{
    WriteTestFile("old/old.txt", "old");
    RunTool({"genisoimage", "-quiet", "-J", "-o", TestPath("old.iso"), TestPath("old")});
    SimulatedDrive drive("A", "CD-R");
    drive.InsertImage("CD-RW", TestPath("old.iso"));
    drive.LimitWriting("CD");
    SetSetting("Servers", "WebSite", "127.0.0.1:9");
    const GalleryRun program = StartWithDataCd();
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    const struct {
        LStringList line;
        std::string question;
        std::vector<std::pair<std::string, std::string>> keys;
    } cases[] = {
        {{"-type", "databluray", "-burn"},
         "No Blu-ray Burner",
         {{"Tolvane", "Escape"}, {"Burn Blu-ray (ISO)", "Escape"}}},
        {{"-type", "datacd", "-drive", drive.Name(), "-burn"},
         "Overwrite Confirmation",
         {{"Burn CD (ISO)", "Return"}, {"Tolvane", "Escape"}, {"Burn CD (ISO)", "Escape"}}},
    };
    for (const auto& [line, question, keys] : cases) {
        SCOPED_TRACE(question);
        GalleryRun launch = LaunchWithin(60, line);
        AnswerInTurn(keys, question);
        EXPECT_EQ(launch.WaitFor("status"), "status 1");
        EXPECT_THAT(launch.Lines(), Contains(HasSubstr("The burn was cancelled.")));
        EXPECT_THAT(launch.Lines(), Not(Contains(HasSubstr(question))));
        ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane by Qor Software - Untitled.tvp"));
    }
    EXPECT_FALSE(drive.WasAskedToRecord());
}

} // namespace
} // namespace tolvane::test
