// The main window, worked as a user would.
#include "app/app_settings.h"
#include "app/mainwindow/main_dialog.h"
#include "base/file.h"
#include "base/path.h"
#include "tests/gui/support/driver.h"
#include "tests/support/fake_program.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Runs a real MainDialog against a simulated drive. The user member works the window directly,
// while script holds answers for dialogs that open later. An answer therefore has to be queued
// before the action that brings up its dialog.
class Journey : public testing::Test {
protected:
    // Has to run before anything uses the user member, which is empty until then. The arguments
    // are treated like those of a program start.
    void Start(const LStringList& arguments = {})
    {
        kShowNewDiscDialogSetting.Set(false);
        // The burner list is shared by the whole process, so what an earlier test left in it is
        // cleared before the window looks for drives.
        GetBurnerList() = {};
        window.ShowAtStartup(arguments);
        user.emplace(window);
        // Waits until a burner has been chosen and no dialog is open, so that the first action of
        // a test reaches the main window.
        ASSERT_TRUE(Eventually([] { return GetBurnerList().current && !GetModalWindow(); }));
    }

    void TearDown() override
    {
        // Outstanding answers are finished while the window still exists, since they may act on
        // it.
        script.Wait();
        window.Close();
    }

    // The count is the total after the drop, not the number of paths, and folders count along with
    // their contents. Dropping photos with b.jpg inside, a.txt and unwanted gives 4.
    void Drop(const LStringList& paths, size_t entriesAfterwards)
    {
        user->DropFiles(paths);
        ASSERT_TRUE(Eventually([&] { return window.GetCompilation().EntryCount() == entriesAfterwards; }));
    }

    LStringList Column(int column) const
    {
        LStringList texts;
        for (int row = 0; row < window.GetListRowCount(kFileListId); ++row)
            texts.push_back(window.GetListCellText(kFileListId, row, column));
        return texts;
    }

    LStringList TreeTexts() const
    {
        LStringList texts;
        // The number of texts found so far is also the next row to ask for, so the loop ends at
        // the first row without an item. Row 0 is the disc itself.
        while (const LTreeItem item = window.GetTreeItemAt(kDataTreeId, int(texts.size())))
            texts.push_back(window.GetTreeItemText(kDataTreeId, item));
        return texts;
    }

    // The point lies 10 pixels below the top of the row unless told otherwise. A small value such
    // as 2 aims at the upper edge, so that a dragged row lands before this one.
    PixelPoint ListRow(int row, int below = 10) const
    {
        const PixelRect cell = window.GetListCellRect(kFileListId, row, 0);
        return {cell.x + 30, cell.y + below};
    }

    PixelPoint TreeRow(int row) const
    {
        PixelRect rect;
        window.GetTreeItemRect(kDataTreeId, window.GetTreeItemAt(kDataTreeId, row), rect);
        return {rect.x + 30, rect.y + rect.height / 2};
    }

    // Needs a name field that is already open for editing, and Return then submits the text.
    void TypeName(std::string_view name)
    {
        user->Type(name);
        user->PressKey(kKeyReturn);
    }

    void ExpectText(std::string_view text)
    {
        // The text is polled because the window may update some time after the action that changes
        // it.
        EXPECT_TRUE(Eventually([&] { return user->VisibleText().find(text) != std::string::npos; }))
            << text << " is not among:\n"
            << user->VisibleText();
    }

    void ConfirmBurn()
    {
        script.InDialog("Burn ", [](Driver& dialog) { dialog.Click(kCommandOk); });
    }

    // Members are destroyed in reverse order, so the drive outlives the window that uses it, and
    // the script goes first.
    SimulatedDrive drive{"A", "CD-R"};
    MainDialog window;
    std::optional<Driver> user;
    Script script;
};

TEST_F(Journey, AudioCdIsArrangedPlayedNamedAndBurned)
{
    const auto soundServer = StartSoundServer();
    Start();
    // The last digit is left out, so any capacity from 1:19:50 to 1:19:59 matches.
    ExpectText("1:19:5");
    EXPECT_FALSE(window.IsControlEnabled(kCommandBurn));

    Drop({MakeTone("track 10.flac", 30), MakeTone("track 9.wav")}, 2);
    script.AnswerFilePanel({MakeTone("encore.mp3")});
    user->ChooseMenuItem({"File", "Add File(s)..."});
    ASSERT_TRUE(Eventually([&] { return Column(0).size() == 3; }));
    // Before the drag the rows are track 9, track 10, encore: the two dropped files were put in
    // numeric order although track 10 came first. Only encore moves.
    user->Drag(kFileListId, ListRow(2), ListRow(0, 2));
    EXPECT_THAT(Column(0), ElementsAre("encore", "track 9", "track 10"));
    ExpectText("0:00:44");

    // Row 2 is now track 10, whose 30 seconds leave ample time to see the clock reach 0:00:01 and
    // to press Stop.
    user->Click(kFileListId, ListRow(2));
    user->Click(kCommandPlay);
    ExpectText("Play Time:");
    ExpectText("0:00:01");
    user->Click(kCommandStop);
    ExpectText("Disc Duration:");
    EXPECT_GT(window.GetTrackBarPos(kPositionSliderId), 0);

    constexpr int kAlbumTitleInput = 114;
    script.InDialog("CD-TEXT", [](Driver& dialog) {
        dialog.Type(kAlbumTitleInput, "Field Recordings");
        dialog.Click(kCommandOk);
    });
    script.AnswerMessageBox("Session At Once", "OK", true);
    user->Click(kCommandCdText);

    ConfirmBurn();
    script.AnswerMessageBox("Burn has completed successfully", "OK");
    user->Click(kCommandBurn);
    script.Wait();
    EXPECT_THAT(ReadText(drive.PathOf("disc.cue")), HasSubstr("TRACK 03"));
    // CD-TEXT stores its text in packs of 12 characters. "Field Record" is exactly the first pack
    // of the title, and the remaining "ings" falls into the next one.
    EXPECT_THAT(ReadText(drive.PathOf("disc.cdt")), HasSubstr("Field Record"));
    ExpectText("No disc in SIM A drive");
}

TEST_F(Journey, DataDiscIsEditedSavedReopenedAndWrittenToAnImage)
{
    WriteTestFile("photos/b.jpg", "b");
    Start();
    user->PressKey(kKeyCommand | 'D');
    Drop({TestPath("photos"), WriteTestFile("a.txt", "a"), WriteTestFile("unwanted", "u")}, 4);
    EXPECT_THAT(TreeTexts(), ElementsAre("CDData", "a.txt", "photos", "b.jpg", "unwanted"));

    // Row 4 is the file named unwanted, counting from the disc at row 0.
    user->Click(kDataTreeId, TreeRow(4));
    script.AnswerMessageBox("Confirm Remove", "Remove");
    user->PressKey(kKeyDelete);
    user->PressKey(kKeyCommand | 'L');
    TypeName("texts");
    // The rows are now CDData, a.txt, photos, b.jpg and texts, so this moves a.txt into the new
    // folder.
    user->Drag(kDataTreeId, TreeRow(1), TreeRow(4));
    user->Click(kDataTreeId, TreeRow(0));
    user->PressKey(FunctionKey(2));
    // The dot makes the label invalid. The bubble says so and the old label stays, which is why
    // renaming is started again below.
    TypeName("a.b");
    EXPECT_THAT(window.GetBubbleTipText(), HasSubstr("not allowed"));
    user->PressKey(FunctionKey(2));
    TypeName("HOLIDAY");
    const LStringList edited = {"HOLIDAY", "photos", "b.jpg", "texts", "a.txt"};
    EXPECT_EQ(TreeTexts(), edited);

    // One key press brings up three dialogs in turn: the question about unsaved changes, the file
    // panel for the project and the choice of the new disc.
    script.AnswerMessageBox("Your project has been modified", "Save Project");
    script.AnswerFilePanel({TestPath("holiday.tvp")});
    script.InDialog("New Disc", [](Driver& dialog) {
        constexpr int kAudioCdButton = 103;
        dialog.Click(kAudioCdButton, {8, 10});
        dialog.Click(kCommandOk);
    });
    user->PressKey(kKeyCommand | 'N');
    ExpectText("Burn Audio CD");
    script.AnswerMessageBox("appears to be an Tolvane Project", "Load Project");
    // The four entries are the two folders and the file in each of them.
    Drop({TestPath("holiday.tvp")}, 4);
    EXPECT_EQ(TreeTexts(), edited);
    EXPECT_THAT(window.GetTitle(), testing::EndsWith("holiday.tvp"));

    user->ChooseMenuItem({"Burner", "Write to Image File"});
    ConfirmBurn();
    script.AnswerFilePanel({TestPath("out.iso")});
    script.AnswerMessageBox("successfully created the ISO image", "OK");
    user->Click(kCommandBurn);
    script.Wait();
    // Reads the file back through the Joliet names, which keep the lower-case path, and compares
    // it with the content written at the start.
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-x", "/texts/a.txt", "-i", "out.iso"}), "a");
}

TEST_F(Journey, BurnCanBeCancelledAndDropsCommandLinesMeanwhile)
{
    Start({"-type", "datacd", WriteTestFile("big", NoiseBytes(2'000'000))});
    drive.Stall(SimulatedDrive::kWrite, 3);
    ConfirmBurn();
    // The command line arrives while the write is held up, so it is certain to come in the middle
    // of the burn.
    script.When([&] { return drive.HasStalled(); }, [&] { window.ProcessCommandLine({"-clear"}); });
    script.InDialog("Burn Data", [](Driver& progress) { progress.Click(kCommandCancel); });
    script.AnswerMessageBox("Do you want to abort the burn", "Abort Anyway");
    // The condition is true at once, so this runs as soon as its turn comes after the abort has
    // been confirmed. Releasing the drive lets the held write return.
    script.When([] { return true; }, [&] { drive.ClearFaults(); });
    user->Click(kCommandBurn);
    EXPECT_FALSE(drive.IsLocked());
    // The file is still there, so the -clear sent during the burn was dropped and not merely
    // postponed.
    EXPECT_THAT(TreeTexts(), ElementsAre("CDData", "big"));
}

TEST_F(Journey, FailedBurnIsExplained)
{
    Start({"-type", "datacd", WriteTestFile("gone", "x")});
    // The file goes after it has joined the compilation, so its absence comes to light only when
    // burning.
    DeleteFile(TestPath("gone"));
    ConfirmBurn();
    script.InDialog("Burning Errors", [](Driver& dialog) {
        EXPECT_THAT(dialog.VisibleText(), HasSubstr("gone"));
        dialog.Click(kCommandOk);
    });
    user->Click(kCommandBurn);
}

TEST_F(Journey, CommandLineWaitsForAnOpenDialog)
{
    Start({"-type", "datacd", WriteTestFile("first", "x")});
    script.InDialog("Volume Label", [&](Driver& dialog) {
        // The line is accepted but must not touch the tree while the dialog is open. Once that
        // closes, -clear removes first and second takes its place.
        window.ProcessCommandLine({"-clear", WriteTestFile("second", "x")});
        EXPECT_THAT(TreeTexts(), ElementsAre("CDData", "first"));
        dialog.Click(kCommandCancel);
    });
    user->ChooseMenuItem({"This Disc", "Set disc label"});
    EXPECT_TRUE(Eventually([&] { return TreeTexts().back() == "second"; }));
    EXPECT_THAT(TreeTexts(), ElementsAre("CDData", "second"));

    script.AnswerMessageBox("Confirm Exit", "Cancel");
    user->ClickCloseBox();
    script.Wait();
    EXPECT_TRUE(window.IsWindow());
}

TEST_F(Journey, HiddenLineFromAScriptLeavesUnsavedWorkToTheUser)
{
    Start({"-type", "datacd", WriteTestFile("mine", "x")});
    script.AnswerMessageBox("Confirm Exit", "Cancel");
    // Even with the window asked to hide, -exit puts the question about unsaved work, and Cancel
    // keeps both the window and its entries.
    window.ProcessCommandLine({"-hide", "-exit"});
    script.Wait();
    EXPECT_TRUE(window.IsWindow());
    EXPECT_THAT(TreeTexts(), ElementsAre("CDData", "mine"));
}

TEST_F(Journey, VideoTitlesAreRenamedRenumberedAndGivenChapters)
{
    Start();
    window.GetToolBar().SelectTab(2);
    // The second clip is longer than the default because a chapter at 4 seconds is set in it later
    // on.
    Drop({MakeClip("a.mp4"), MakeClip("b.mp4", {.seconds = 8}), MakeClip("c.mp4")}, 3);
    user->Click(kFileListId, ListRow(0));
    script.ChoosePopupItem("Remove");
    script.AnswerMessageBox("Confirm Remove", "Remove");
    user->RightClick(kFileListId, ListRow(0));
    script.Wait();
    // With the first title gone, the other two are numbered from 1 again.
    EXPECT_THAT(Column(3), ElementsAre("1", "2"));

    user->Click(kFileListId, ListRow(0));
    user->PressKey(FunctionKey(2));
    // Differs from the existing title c only in case, which is enough to be refused.
    TypeName("C");
    EXPECT_THAT(window.GetBubbleTipText(), HasSubstr("already existing"));
    user->PressKey(FunctionKey(2));
    TypeName("Holiday");
    EXPECT_THAT(Column(0), ElementsAre("Holiday", "c"));

    script.AnswerFilePanel({WriteTestFile("chapters.txt", "0:00:04.000\n")});
    user->PressKey(kKeyCommand | kKeyShift | 'I');
    // The start of a title counts as a chapter, so the one time in the file makes 2. Clearing goes
    // back to 1, not to 0.
    EXPECT_THAT(Column(4), ElementsAre("2 Chapters set", "1 Chapters set"));
    user->PressKey(kKeyCommand | 'C');
    EXPECT_EQ(Column(4).front(), "1 Chapters set");

    // A tool tab hides the compilation, and a refused switch leads back to it.
    window.GetToolBar().SelectTab(4);
    EXPECT_FALSE(window.IsControlVisible(kFileListId));
    EXPECT_FALSE(window.IsMenuItemEnabled(kCommandBurn));
    script.AnswerMessageBox("Confirm Switch", "Cancel");
    // The tool bar must return to tab 2, the last compilation tab, and not to the tool tab from
    // which the refused switch was made.
    window.GetToolBar().SelectTab(1);
    EXPECT_EQ(window.GetToolBar().GetSelectedTab(), 2);
    EXPECT_TRUE(window.IsControlVisible(kFileListId));
}

TEST_F(Journey, TrackIsReadAgainAfterTheSoundEditorHasChangedIt)
{
    // The fake editor copies a 7-second tone over the file it is given, so the new length appears
    // only if the track is read again.
    const FakeProgram editor("ambrite", FormatString("cp '%s' \"$1\"", MakeTone("longer.wav", 7)));
    Start({MakeTone("song.wav")});
    user->Click(kFileListId, ListRow(0));
    EXPECT_FALSE(window.IsMenuItemEnabled(kCommandRunRibbane));
    user->Click(kCommandEditAudio);
    EXPECT_THAT(Column(2), ElementsAre("0:00:07.0"));
}

TEST_F(Journey, TitlesGoToTheVideoEditorAndTheLabelProgram)
{
    const FakeProgram editor("vexomar");
    const FakeProgram labels("ribbane");
    Start({"-type", "videodvd", MakeClip("trip.mp4")});
    user->Click(kFileListId, ListRow(0));
    user->Click(kCommandEditVideo);
    EXPECT_THAT(editor.WaitForCalls(1), ElementsAre(HasSubstr(TestPath("trip.mp4"))));

    user->ChooseMenuItem({"File", "Launch", "Ribbane CD Labeling Software"});
    const std::string call = labels.WaitForCalls(1).front();
    // The recorded arguments are separated by bars. The one after -addtext is the path of a text
    // file that lists the titles, one to a line.
    const std::string_view rest = SkipPast(call, "-new|disclabel|-addtext|");
    EXPECT_EQ(ReadText(std::string(rest.substr(0, rest.find('|')))), "trip\n");
}

TEST_F(Journey, LooseVideoFilesAreReauthoredAndBurnedTwiceAsEachKindOfDisc)
{
    CreateFolderRecursive(TestPath("VIDEO_TS"));
    // This makes a bare VOB without the IFO files that a video DVD needs, which is what leads to
    // the offer to re-author.
    RunTool({"ffmpeg", "-v", "error", "-i", MakeClip("a.mp4"), "-target", "pal-dvd", "VIDEO_TS/VTS_01_1.VOB"});
    drive.InsertBlank("DVD+R");
    Start({"-type", "datadvd", TestPath("VIDEO_TS")});
    ConfirmBurn();
    script.AnswerMessageBox("it is incomplete", "Re-author");
    script.AnswerMessageBox("Converted to Video DVD", "OK");
    user->Click(kCommandBurn);
    EXPECT_THAT(Column(0), ElementsAre("VTS_01_1"));

    // Each burn gets a fresh blank first, and the wait makes sure the closing message has been
    // answered before the image is read.
    const auto burnAndRead = [&](std::string_view media, const std::string& reader) {
        drive.InsertBlank(media);
        ConfirmBurn();
        script.AnswerMessageBox("Burn has completed successfully", "OK");
        user->Click(kCommandBurn);
        script.Wait();
        return RunTool({"sh", "-c", reader + " " + drive.PathOf("disc.iso")});
    };
    EXPECT_THAT(burnAndRead("DVD+R", "lsdvd"), HasSubstr("Title: 01"));
    Drop({MakeClip("b.mp4")}, 2);
    EXPECT_THAT(burnAndRead("DVD-R", "lsdvd"), HasSubstr("Title: 02"));

    user->ChooseMenuItem({"This Disc", "Disc Type", "Video Blu-ray"});
    // The kinds of disc differ in what is counted: the DVD lists a title for each video, while the
    // Blu-ray shows them as clips.
    EXPECT_THAT(burnAndRead("BD-R", "bd_list_titles"), HasSubstr("clips:   2"));
    // Removes the row straight from the compilation, so no confirmation appears and none is
    // queued.
    window.GetCompilation().RemoveRow(0);
    EXPECT_THAT(burnAndRead("BD-RE", "bd_list_titles"), HasSubstr("clips:   1"));
}

} // namespace
} // namespace tolvane::test
