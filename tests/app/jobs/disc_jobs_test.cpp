// The disc jobs as a user meets them: through their dialogs, on simulated drives.
#include "app/jobs/disc_jobs.h"

#include "app/app_settings.h"
#include "app/compilation/adder.h"
#include "app/compilation/audio_preparation.h"
#include "app/compilation/video_titles.h"
#include "audio/effects/sound_tasks.h"
#include "authoring/model/chapter_list.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/settings.h"
#include "burn/device/burner_list.h"
#include "burn/fs/disc_image_reader.h"
#include "tests/gui/support/driver.h"
#include "tests/support/damaged_sound.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using enum CompilationType;

// Of the burn dialog.
constexpr int kTarget = 105;
constexpr int kSpeed = 107;
constexpr int kCopiesField = 110;
constexpr int kVerify = 115;
// Shares its number with kVerify: the same control offers verification in the dialog for data
// discs and finalizing in the one for audio CDs.
constexpr int kFinalize = 115;
constexpr int kSessionAtOnce = 118;
constexpr int kLabel = 120;
constexpr int kAdvanced = 121;
constexpr int kEject = 122;

// A handler of its own where a dialog only needs its OK, and the last step of longer ones.
void Confirm(Driver& dialog)
{
    dialog.Click(kCommandOk);
}

// Selecting an entry from code does not by itself bring the rest of the dialog up to date, so a
// command is sent after it. The changed text of the button shows that the dialog has taken the new
// target before it is confirmed. As this ends with OK, it can be passed as a whole handler.
void ChooseImageFile(Driver& dialog)
{
    dialog.Window().SelectPullDownByText(kTarget, "Image File");
    dialog.Window().SendCommandToSelf(kNoCommand);
    EXPECT_EQ(dialog.Window().GetButtonText(kCommandOk), "Create Image");
    Confirm(dialog);
}

// Lists the full paths by their Joliet names, in the order in which isoinfo prints them, so
// ElementsAre checks for extra files as well as missing ones. The lines are views into the listing
// and are copied into strings before it goes away.
LStringList ListImage(const std::string& image)
{
    const std::string listing = RunTool({"isoinfo", "-J", "-f", "-i", image});
    const std::vector<std::string_view> lines = SplitLines(listing);
    return {lines.begin(), lines.end()};
}

// The fixture is itself the host of the jobs. They work on its compilation, settings, messages and
// target disc, so a test can arrange these directly and look at them afterwards.
class DiscJobsTest : public testing::Test, public DiscJobHost {
protected:
    DiscJobsTest()
    {
        // The members are built before this body runs, so the simulated drive exists already.
        // Emptying the list here drops one that an earlier test left, with drives that are gone.
        GetBurnerList() = {};
        settings.Load();
        // Matches the blank DVD+R in the drive, so a test that changes neither can burn at once.
        compilation.SetType(DataDvdIso);
        compilation.SetLabel("Holiday");
    }

    void AddFile(const std::string& name, std::string_view content = "content")
    {
        compilation.AddNode(compilation.Root(),
                            std::make_unique<LFileSystemNode>(WriteTestFile(name, content), false, content.size(), 0));
    }

    // A file that was converted on adding is not the one that the user added, `source`. Without a sound for ffmpeg
    // to make, the file is there already.
    void AddTrack(const std::string& file, const std::string& name, const std::string& source = {},
                  const std::string& sound = "sine=d=1")
    {
        // The default is one second of sound, which agrees with the duration given to the item
        // below. As the tool overwrites, a test may make the same file name again after it has
        // cleared the compilation.
        if (!sound.empty())
            RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", sound, "-ac", "2", file});
        // Two paths are kept: the outer one is the file that the user added, the inner one the
        // file whose sound is burned. They differ only when a source is given.
        TrackItem item{.name = name,
                       .path = TestPath(source.empty() ? file : source),
                       .durationMs = 1000,
                       .track = {.path = TestPath(file)}};
        LSilentTaskContext task;
        // The source is opened into the item before the item is inserted, since a burn reads the
        // sound through it.
        ASSERT_EQ(OpenTrackSource(task, item.track.path, item.track.source), TaskResult::Done);
        compilation.InsertTrack(compilation.RowCount(), item);
    }

    // One small file under the label "Old.1". The dot is deliberate work for a copy: the burn
    // dialog refuses a typed label that has one, while a copy carries it over.
    std::string MakeImage()
    {
        WriteTestFile("old/old.txt", "old");
        RunTool({"genisoimage", "-quiet", "-J", "-V", "Old.1", "-o", "old.iso", "old"});
        return TestPath("old.iso");
    }

    Compilation& GetCompilation() override { return compilation; }
    Messages& GetMessages() override { return messages; }
    LDiskBurnSettings& GetBurnSettings() override { return settings; }
    const TargetDisc& GetTargetDisc() override { return disc; }
    // Figures are computed anew at each call from the current compilation, disc and settings, so a
    // change of any of them shows at once. The video rate is looked up for video discs only; other
    // kinds get an empty one.
    DiscFigures GetDiscFigures() override
    {
        const VideoDiscRate rate =
            compilation.Kind() == DiscKind::Video ? GetVideoDiscRate(compilation.Type()) : VideoDiscRate{};
        return ComputeDiscFigures(compilation, {disc, settings, {}, rate});
    }
    // None of the jobs tested here may ask for this, so a call fails the test.
    void SwitchToVideoDisc(CompilationType) override { ADD_FAILURE(); }
    // Takes a fresh look at the selected drive. Tests that change the disc and then depend on its
    // figures have to call this themselves, or the jobs are given the old ones.
    void ReadTargetDisc() override
    {
        LSilentTaskContext task;
        disc.error = GetSelectedDriveMediaSpace(task, disc.space);
    }

    // The order of the members counts: the messages are given the window's address, and the jobs
    // are given the fixture once its compilation, settings and disc exist.
    SimulatedDrive drive{"A", "DVD+R"};
    TestWindow window;
    Messages messages{&window};
    Compilation compilation;
    LDiskBurnSettings settings;
    TargetDisc disc;
    DiscJobs jobs{*this};
    Script script;
};

TEST_F(DiscJobsTest, BurnsTheCopiesWithWhatTheDialogSays)
{
    AddFile("a.txt");
    script.InDialog("Burn DVD (ISO)", [](Driver& dialog) {
        // Refused for its dot. The dialog stays open, and each correction below is made in the
        // same window.
        dialog.Type(kLabel, "a.b");
        Confirm(dialog);
        EXPECT_THAT(dialog.Window().GetBubbleTipText(), HasSubstr("not allowed"));
        dialog.Type(kLabel, " Photos  ");
        dialog.Type(kCopiesField, "0");
        Confirm(dialog);
        EXPECT_THAT(dialog.Window().GetBubbleTipText(), HasSubstr("valid number of copies"));
        dialog.Type(kCopiesField, "3");
        dialog.Window().SelectPullDownByText(kSpeed, " 8x");
        Confirm(dialog);
    });
    // With the tray open and no window in front, the first copy is finished. Its files have to be
    // checked before the new blank goes in, which takes the place of the written disc.
    script.When([&] { return drive.IsTrayOpen() && !GetModalWindow(); },
                [&] {
                    EXPECT_THAT(ListImage(drive.PathOf("disc.iso")), ElementsAre("/a.txt"));
                    drive.InsertBlank("DVD+R");
                });
    script.AnswerMessageBox("Ready to burn copy 2", "Continue");
    // Cancelling the third copy after two good ones still counts as success, so the message of
    // success follows.
    script.AnswerMessageBox("Ready to burn copy 3", "Cancel");
    script.AnswerMessageBox("Burn has completed successfully", "OK");

    EXPECT_FALSE(jobs.Burn().Failed());
    // This is the second copy. The label has lost the spaces around it, both on the disc and in
    // the compilation.
    EXPECT_EQ(LDiscImageReader(drive.PathOf("disc.iso")).GetVolumeLabel(), "Photos");
    EXPECT_EQ(compilation.Label(), "Photos");
    EXPECT_EQ(LDiskBurnSettings::LoadDefault().speed, 8);
}

TEST_F(DiscJobsTest, TheBurnDialogHoldsTheLabelThatItWasGivenToTheRules)
{
    AddFile("a.txt");
    compilation.SetLabel("Trip/2024:Photos*?<>|from the summer"); // as a project may bring it
    // The first OK is pressed on the label as it came. Its 36 characters exceed the limit of 16,
    // and the dialog has to notice although nobody typed in the field.
    script.InDialog("Burn DVD (ISO)", [](Driver& dialog) {
        Confirm(dialog);
        EXPECT_THAT(dialog.Window().GetBubbleTipText(), HasSubstr("longer than 16"));
        dialog.Type(kLabel, "Trip 2024");
        Confirm(dialog);
    });
    script.AnswerMessageBox("Burn has completed successfully", "OK");

    EXPECT_FALSE(jobs.Burn().Failed());
    EXPECT_EQ(LDiscImageReader(drive.PathOf("disc.iso")).GetVolumeLabel(), "Trip 2024");
}

TEST_F(DiscJobsTest, AnImageFileAndABootImageAreChosenForOneBurn)
{
    AddFile("a.txt");
    const std::string boot = WriteTestFile("boot.img", NoiseBytes(2048));
    // The click opens the second dialog from within this handler. The handler queued next deals
    // with it, and only then does this one go on to choose the image file.
    script.InDialog("Burn DVD", [](Driver& dialog) {
        dialog.Click(kAdvanced);
        ChooseImageFile(dialog);
    });
    script.InDialog("Advanced Options", [&](Driver& dialog) {
        // Booting is switched on without a file, so the first OK meets the message about the boot
        // sectors and the dialog stays. The second OK comes with a file that exists.
        dialog.Click(101);
        Confirm(dialog);
        dialog.Type(103, boot);
        Confirm(dialog);
    });
    script.AnswerMessageBox("Boot sectors file cannot be found", "OK");
    script.AnswerFilePanel({TestPath("out.iso")});
    script.AnswerMessageBox("successfully created the ISO image file", "OK");

    EXPECT_FALSE(jobs.Burn().Failed());
    EXPECT_THAT(RunTool({"isoinfo", "-d", "-i", "out.iso"}), HasSubstr("El Torito"));
    EXPECT_FALSE(drive.WasAskedToRecord());
    // Neither choice is kept for later burns: the selected drive is still the first, and booting
    // is off.
    EXPECT_EQ(LDiskBurnSettings::LoadDefault().drive, 0);
    EXPECT_FALSE(LDiskBurnSettings::LoadDefault().bootable);
}

TEST_F(DiscJobsTest, AnImageFileIsReplacedAfterOneQuestion)
{
    AddFile("a.txt");
    WriteTestFile("out.iso", "old");
    script.InDialog("Burn DVD", ChooseImageFile);
    script.AnswerFilePanel({TestPath("out.iso")});
    // Only one question is provided for, although both the file panel and the job could have
    // reason to ask about the old file.
    script.AnswerMessageBox("already exists", "Replace");
    script.AnswerMessageBox("successfully created the ISO image file", "OK");

    EXPECT_FALSE(jobs.Burn().Failed());
    EXPECT_THAT(ListImage(TestPath("out.iso")), testing::Contains("/a.txt"));
}

TEST_F(DiscJobsTest, AUsedDiscIsOverwrittenOnlyWithConsent)
{
    AddFile("a.txt");
    drive.InsertImage("DVD+R", MakeImage());
    // OK is pressed three times in one dialog. The written DVD+R is turned down outright. The
    // DVD-RW put in its place can be overwritten, so the job asks: Cancel leads back to the dialog
    // with nothing recorded, and Overwrite starts the burn.
    script.InDialog("Burn DVD", [&](Driver& dialog) {
        Confirm(dialog);
        // The image file is there because MakeImage has just written it for the first disc.
        drive.InsertImage("DVD-RW", TestPath("old.iso"));
        Confirm(dialog);
        EXPECT_FALSE(drive.WasAskedToRecord());
        Confirm(dialog);
    });
    script.AnswerMessageBox("is not empty or erasable", "OK");
    script.AnswerMessageBox("The DVD-RW disc you inserted is not blank", "Cancel");
    script.AnswerMessageBox("The DVD-RW disc you inserted is not blank", "Overwrite");
    script.AnswerMessageBox("Burn has completed successfully", "OK");

    EXPECT_FALSE(jobs.Burn().Failed());
    // Only the new file is listed, so nothing of the old disc's content shows through.
    EXPECT_THAT(ListImage(drive.PathOf("disc.iso")), ElementsAre("/a.txt"));
}

TEST_F(DiscJobsTest, AUsedDvdRamIsOverwrittenWithConsent)
{
    AddFile("a.txt");
    drive.InsertImage("DVD-RAM", MakeImage());
    script.InDialog("Burn DVD", Confirm);
    // As with DVD-RW, the drive can write over this medium, so one question is enough and the disc
    // is not refused.
    script.AnswerMessageBox("The DVD-RAM disc you inserted is not blank", "Overwrite");
    script.AnswerMessageBox("Burn has completed successfully", "OK");
    EXPECT_FALSE(jobs.Burn().Failed());
    EXPECT_THAT(ListImage(drive.PathOf("disc.iso")), ElementsAre("/a.txt"));
}

TEST_F(DiscJobsTest, FailuresAreExplained)
{
    AddFile("a.txt");
    drive.Fail(SimulatedDrive::kWrite, 1, {SenseKey::MediumError, 0x0C, 0});
    script.InDialog("Burn DVD", Confirm);
    script.InDialog("Burning Errors", [](Driver& dialog) {
        EXPECT_THAT(dialog.VisibleText(), HasSubstr("Error Writing to Disc"));
        // The three bytes are the sense key, here 3 for a medium error, and the two codes given to
        // the simulated drive.
        EXPECT_EQ(dialog.Window().GetListItemText(104, 0), "Sense Data: 03 0c 00");
        Confirm(dialog);
    });
    EXPECT_TRUE(jobs.Burn().Is(BurnError::WriteFailed));

    drive.ClearFaults();
    // The failed burn has used up the first disc, so the second attempt needs a fresh one.
    drive.InsertBlank("DVD+R");
    // The error is the same to the caller, but this sense gets a message with advice in place of
    // the list of errors.
    drive.Fail(SimulatedDrive::kWrite, 1, {SenseKey::MediumError, 0x49, 7});
    script.InDialog("Burn DVD", Confirm);
    script.AnswerMessageBox("Please try using a lower speed", "OK");
    EXPECT_TRUE(jobs.Burn().Is(BurnError::WriteFailed));
}

TEST_F(DiscJobsTest, OnlyACancelledVerificationCountsAsBurned)
{
    AddFile("a.txt");
    // The disc is written correctly and one byte is changed on its way back, so only the
    // comparison can notice it.
    drive.FlipByte(SimulatedDrive::kRead, 1);
    script.InDialog("Burn DVD", [](Driver& dialog) {
        dialog.Click(kVerify);
        Confirm(dialog);
    });
    script.InDialog("Burning Errors", Confirm);
    EXPECT_TRUE(jobs.Burn().Is(BurnError::VerificationFailed));

    drive.ClearFaults();
    drive.InsertBlank("DVD+R");
    // A read that hangs keeps the verification running until the user's cancel arrives. Without
    // it, the check of so small a disc could be over first.
    drive.Stall(SimulatedDrive::kRead, 1);
    // Verification is not ticked again: the choice made in the first dialog is remembered.
    script.InDialog("Burn DVD", Confirm);
    // Waiting for the stall makes sure that the disc is written and its reading has begun. The
    // command is posted, not sent, so this step returns before the progress window acts on it.
    script.When([&] { return drive.HasStalled(); }, [] { GetModalWindow()->PostCommandToSelf(kCommandCancel); });
    script.AnswerMessageBox("Do you want to abort the burn", "Abort Anyway");
    script.AnswerMessageBox("User canceled the Disc Verification", "OK");
    // The data is on the disc by then, so giving up the check is no failure, unlike a check that
    // finds a difference.
    EXPECT_FALSE(jobs.Burn().Failed());
}

TEST_F(DiscJobsTest, LongNamesStopADiscWithJolietOnly)
{
    // One character more than the 64 that a Joliet name holds.
    const std::string name(65, 'n');
    AddFile(name);
    script.InDialog("Too Long", [&](Driver& dialog) {
        EXPECT_THAT(dialog.Window().GetItemText(2001), HasSubstr(name));
        Confirm(dialog);
    });
    // Given a path, the job writes an image there without showing the burn dialog first.
    EXPECT_TRUE(jobs.Burn(TestPath("out.iso")).Is(BurnError::Cancelled));
    EXPECT_FALSE(FileExists(TestPath("out.iso")));

    // The same name fits in UDF, so the same compilation now goes through without the dialog about
    // long names.
    compilation.SetType(DataDvdUdf);
    script.AnswerMessageBox("successfully created", "OK");
    EXPECT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
}

// A hidden run names the first ten names that are too long and counts the others, however many there are.
TEST_F(DiscJobsTest, AHiddenRunNamesTenOfTheNamesThatAreTooLongAndCountsTheOthers)
{
    // The names begin with 00 to 24 and have 66 characters each, two more than Joliet holds.
    for (int file = 0; file < 25; ++file)
        AddFile(FormatString("%02d%s", file, std::string(64, 'n')));
    messages.SetHidden(true);
    messages.StartTranscript();
    // With nobody to correct the names, a hidden run refuses the image and reports that as a
    // cancel.
    EXPECT_TRUE(jobs.Burn(TestPath("out.iso")).Is(BurnError::Cancelled));
    const std::string transcript = messages.TakeTranscript();
    EXPECT_THAT(transcript, HasSubstr("The following names are too long"));
    // Ten names are listed, 00 to 09. The name with 10 must be missing, and 25 - 10 = 15 are
    // counted.
    EXPECT_THAT(transcript, HasSubstr("/09" + std::string(64, 'n')));
    EXPECT_THAT(transcript, Not(HasSubstr("/10" + std::string(64, 'n'))));
    EXPECT_THAT(transcript, HasSubstr("15 more names are too long."));
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

// Joliet holds no * / : ; ? \ or control characters, which the image replaces, and does not tell names apart by letter
// case, so one of two such names gets a number: a hidden run says so, by the names that the disc's reader is shown.
// UDF keeps both names as they are.
TEST_F(DiscJobsTest, ANameThatJolietCannotHoldIsSaidToBeChanged)
{
    // The first name has a character to replace, the second needs no change, and the last two
    // differ in letter case alone.
    AddFile("a;b.txt");
    AddFile("plain.txt");
    AddFile("Case.txt");
    AddFile("case.TXT");
    messages.SetHidden(true);
    messages.StartTranscript();
    ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    std::string transcript = messages.TakeTranscript();
    EXPECT_THAT(transcript, HasSubstr("a;b.txt is named a_b.txt on the disc"));
    EXPECT_THAT(transcript, HasSubstr("case.TXT is named case~1.TXT on the disc, since Joliet does not tell names "
                                      "apart by letter case"));
    EXPECT_THAT(transcript, Not(HasSubstr("plain.txt")));
    // Of the pair, the first name is kept and therefore not mentioned. Only the second one gets a
    // number.
    EXPECT_THAT(transcript, Not(HasSubstr("/Case.txt")));
    const std::string joliet = RunTool({"isoinfo", "-J", "-f", "-i", TestPath("out.iso")});
    // What the messages announced is compared with the names that are really in the image.
    EXPECT_THAT(joliet, HasSubstr("/a_b.txt"));
    EXPECT_THAT(joliet, AllOf(HasSubstr("/Case.txt"), HasSubstr("/case~1.TXT")));

    compilation.SetType(DataDvdUdf);
    messages.StartTranscript();
    ASSERT_FALSE(jobs.Burn(TestPath("udf.iso")).Failed());
    transcript = messages.TakeTranscript();
    EXPECT_THAT(transcript, Not(HasSubstr("is named")));
    // An independent reader lists the UDF names. The line break in the expected text makes sure
    // that the name ends there, with no number behind it.
    const std::string udf = RunTool({"7z", "l", "-slt", TestPath("udf.iso")});
    EXPECT_THAT(udf, AllOf(HasSubstr("Path = Case.txt\n"), HasSubstr("Path = case.TXT\n")));
}

// UDF keeps a name unless it holds bytes that are no UTF-8, a control character, or more than UDF holds. What such a
// name becomes is said, and why; once on a disc that has Joliet too.
TEST_F(DiscJobsTest, ANameThatUdfChangesIsSaidToBeChanged)
{
    AddFile("new\nline.txt");
    AddFile("bad\xff\xfename.txt");
    // Holds the character that turns the direction of writing. It is valid UTF-8 and not a control
    // character in the sense meant here, so UDF keeps it and no message may mention it.
    AddFile("rtl\u202etxt.exe");
    // The bytes ff and fe are ÿ and þ in ISO 8859-1. The message shows the old name with its bytes
    // written out as escapes, as they cannot be printed.
    const std::string_view undecoded = "/bad\\xff\\xfename.txt is named badÿþname.txt on the disc, since the bytes "
                                       "of its name that are no UTF-8 are read as ISO 8859-1.";
    messages.SetHidden(true);
    // The hybrid disc comes first, because the name added for the second pass is longer than its
    // Joliet part accepts.
    for (const CompilationType type : {DataDvdHybrid, DataDvdUdf}) {
        SCOPED_TRACE(GetCompilationTypeName(type));
        if (type == DataDvdUdf) { // longer than Joliet holds
            LFileSystemNode* node = compilation.AddNode(
                compilation.Root(), std::make_unique<LFileSystemNode>(WriteTestFile("long", "long"), false, 4, 0));
            // The file on the hard disk keeps a short name and only the node is renamed. The new
            // name takes 250 + 3 + 4 = 257 bytes in UTF-8, more than the 255 that Linux file
            // systems usually allow.
            compilation.RenameNode(*node, std::string(250, 'y') + "\u20ac.txt");
        }
        compilation.SetType(type);
        messages.StartTranscript();
        ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
        const std::string transcript = messages.TakeTranscript();
        EXPECT_THAT(transcript, HasSubstr("/new\\x0aline.txt is named new_line.txt on the disc, since"));
        EXPECT_THAT(transcript, HasSubstr(undecoded));
        // Finding the same place from the front and from the back means that the text occurs once,
        // although the hybrid disc holds the name in two file systems.
        EXPECT_EQ(transcript.find(undecoded), transcript.rfind(undecoded));
        EXPECT_THAT(transcript, Not(HasSubstr("rtl")));
        if (type == DataDvdUdf) {
            // The euro sign is outside ISO 8859-1, so the lower limit of 127 applies. The four
            // characters of ".txt" are kept, which leaves 127 - 4 = 123 for the rest.
            EXPECT_THAT(transcript, HasSubstr(FormatString(" is named %s.txt on the disc, since a UDF name holds at "
                                                           "most 254 characters of ISO 8859-1, or 127 of others.",
                                                           std::string(123, 'y'))));
        }
    }
}

TEST_F(DiscJobsTest, AnIncompleteVideoFolderIsBurnedAsDataAfterAWarning)
{
    // The folder is recognised in small letters too, and as it is empty it cannot be a complete
    // video folder.
    compilation.AddFolder(compilation.Root(), "video_ts");
    script.AnswerMessageBox("it is incomplete", "Cancel");
    EXPECT_TRUE(jobs.Burn(TestPath("out.iso")).Is(BurnError::Cancelled));

    script.AnswerMessageBox("it is incomplete", "Burn");
    script.AnswerMessageBox("successfully created", "OK");
    EXPECT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    // Burned as plain data, the folder keeps its name as the user wrote it.
    EXPECT_THAT(ListImage("out.iso"), ElementsAre("/video_ts"));
}

TEST_F(DiscJobsTest, ACompleteVideoFolderIsOfferedItsAudioFolder)
{
    LFileSystemNode& folder = *compilation.AddFolder(compilation.Root(), "VIDEO_TS");
    RunTool({"ffmpeg", "-v", "error", "-i", MakeClip("a.mp4"), "-target", "pal-dvd", "a.mpg"});
    // The first call writes the title set, the second the table of contents for the whole disc.
    // Without the second, the folder would be incomplete and the job would give the other warning.
    RunTool({"sh", "-c", "export VIDEO_FORMAT=PAL; dvdauthor -o dvd -t a.mpg && dvdauthor -o dvd -T"});
    // The finished files are added with their real sizes, so the compilation holds what a user
    // would have dragged in from such a folder.
    for (const std::string& name : LDirectoryIterator(TestPath("dvd/VIDEO_TS"))) {
        const std::string path = TestPath("dvd/VIDEO_TS/" + name);
        compilation.AddNode(folder, std::make_unique<LFileSystemNode>(path, false, *GetFileSize(path), 0));
    }
    script.AnswerMessageBox("AUDIO_TS Missing", "Add");
    script.AnswerMessageBox("successfully created", "OK");
    EXPECT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    EXPECT_THAT(RunTool({"isoinfo", "-f", "-i", "out.iso"}), HasSubstr("/AUDIO_TS"));
    // Reading the disc's structure back shows that the video files are still usable as a DVD, not
    // merely present.
    EXPECT_THAT(RunTool({"lsdvd", "out.iso"}), HasSubstr("Title: 01"));
}

// The disc that the burn dialog settles on is the one that the user has already agreed to overfill: that is asked once.
TEST_F(DiscJobsTest, WhatDoesNotFitTheLoadedDiscIsAskedAboutOnceAndThenRefused)
{
    AddFile("a.txt", std::string(3'000'000, 'a'));
    // A disc of 1,024 sectors holds 1,024 * 2,048 = 2,097,152 bytes, too few for the 3,000,000 of
    // the file.
    drive.InsertBlank("DVD+R", 1024);
    script.AnswerMessageBox("Disc Capacity Exceeded", "Continue");
    // The question comes before this dialog. Its answer lets the user go on but does not make the
    // data fit, so the burn ends in the list of errors with nothing recorded.
    script.InDialog("Burn DVD", Confirm);
    script.InDialog("Burning Errors", Confirm);
    EXPECT_TRUE(jobs.Burn().Failed());
    EXPECT_FALSE(drive.WasAskedToRecord());
}

TEST_F(DiscJobsTest, TheDialogSaysWhyItCannotBurn)
{
    AddFile("a.txt");
    compilation.SetType(DataBluRayIso);
    // The drive can still write CDs and DVDs, so the lack concerns this type of disc only.
    drive.LimitWriting("CD DVD");
    script.AnswerMessageBox("No Blu-ray Burner", "OK");
    script.InDialog("Burn Blu", [](Driver& dialog) {
        // With no drive that could write the disc, an image file is the target left to choose.
        EXPECT_EQ(dialog.Window().GetPullDownSelectedText(kTarget), "Image File");
        dialog.Click(kCommandCancel);
    });
    EXPECT_TRUE(jobs.Burn().Is(BurnError::Cancelled));

    compilation.SetType(DataCdIso);
    // The DVD+R of the fixture is still in the drive and does not suit a CD. Once it is ejected
    // there is no disc at all, and OK is switched off.
    script.InDialog("Burn CD", [&](Driver& dialog) {
        EXPECT_THAT(dialog.VisibleText(), HasSubstr("Unsuitable disc: DVD+R"));
        dialog.Click(kEject);
        EXPECT_THAT(dialog.VisibleText(), HasSubstr("No Disc in Drive"));
        EXPECT_FALSE(dialog.Window().IsControlEnabled(kCommandOk));
        dialog.Click(kCommandCancel);
    });
    EXPECT_TRUE(jobs.Burn().Is(BurnError::Cancelled));
}

// A player plays the files of a folder in the order of their names, so they keep the order of the list: where the
// names alone would not, in capitals or not, they begin with the track's number.
TEST_F(DiscJobsTest, Mp3FilesAreNamedAfterTheirRows)
{
    messages.SetHidden(true);
    compilation.SetType(Mp3Cd);
    // The slash cannot stand in a file name and becomes an underscore. The third name already ends
    // in ".mp3", which must not be doubled, and so it clashes with the second.
    AddTrack("a.mp3", "AC/DC");
    AddTrack("b.mp3", "Song");
    AddTrack("c.mp3", "Song.mp3");
    ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    EXPECT_THAT(ListImage("out.iso"), ElementsAre("/MP301-AC_DC.mp3", "/MP302-Song.mp3", "/MP303-Song.mp3"));
    RunTool({"7z", "x", "-y", "out.iso"});
    // The sine that ffmpeg makes is far from full scale. A peak between 0 and -1 dB therefore
    // shows that the track was normalised, which is on unless a test sets the level to 0.
    EXPECT_THAT(RunTool({"sh", "-c", "ffmpeg -i MP303-Song.mp3 -af volumedetect -f null - 2>&1"}),
                testing::ContainsRegex("max_volume: -?0\\."));

    // Only the first pair is in order already and goes without numbers. The third is the subtle
    // one: by character codes "Zebra" comes before "apple", but a player that ignores case would
    // swap them, so it needs numbers as well.
    const std::pair<std::array<const char*, 2>, std::array<const char*, 2>> orders[] = {
        {{"Apple", "Zebra"}, {"/Apple.mp3", "/Zebra.mp3"}},
        {{"Zebra", "Apple"}, {"/MP301-Zebra.mp3", "/MP302-Apple.mp3"}},
        {{"Zebra", "apple"}, {"/MP301-Zebra.mp3", "/MP302-apple.mp3"}},
    };
    for (const auto& [rows, names] : orders) {
        compilation.Clear();
        AddTrack("a.mp3", rows[0]);
        AddTrack("b.mp3", rows[1]);
        ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
        EXPECT_THAT(ListImage("out.iso"), ElementsAre(names[0], names[1]));
    }

    compilation.Clear();
    AddTrack("a.mp3", "Song");
    AddTrack("b.mp3", "Song.mp3");
    AddTrack("c.mp3", "AC/DC");
    // At 0 nothing is normalised, so the MP3 files need no new encoding.
    kNormalizeLevelSetting.Set(0);
    // The last row moves to the front. The numbers follow the rows of the moment and not the order
    // in which the tracks were added.
    compilation.MoveRow(2, 0);
    ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    EXPECT_THAT(ListImage("out.iso"), ElementsAre("/MP301-AC_DC.mp3", "/MP302-Song.mp3", "/MP303-Song.mp3"));
    RunTool({"7z", "x", "-y", "out.iso"});
    // The file on the disc is the added one byte for byte, so it was copied and not encoded again.
    RunTool({"cmp", "c.mp3", "MP301-AC_DC.mp3"});

    kNormalizeLevelSetting.Set(100);
    // At level 100 the tracks have to be encoded again, and one of them has no file any more.
    DeleteFile(TestPath("b.mp3"));
    EXPECT_TRUE(jobs.Burn(TestPath("out.iso")).Is(BurnError::EncodingFailed));
    // A failed job clears away its temporary folder as well.
    EXPECT_THAT(LDirectoryIterator(GetTempFolder(), "MP3-CD*").Names(), IsEmpty());

    // More than 99 tracks: "MP3100-" must not sort between "MP310-" and "MP311-".
    compilation.Clear();
    kNormalizeLevelSetting.Set(0);
    AddTrack("one.mp3", "Song");
    // The rows share one file. The empty last argument says that the sound is there already, which
    // saves making it a hundred times.
    for (int row = 1; row < 101; ++row)
        AddTrack("one.mp3", "Song", {}, {});
    ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    const LStringList many = ListImage("out.iso");
    ASSERT_EQ(many.size(), 101u);
    // With 101 rows each number gets three digits: 001, 010 and 101. Sorted as text, they are then
    // in the order of the rows.
    EXPECT_EQ(many[0], "/MP3001-Song.mp3");
    EXPECT_EQ(many[9], "/MP3010-Song.mp3");
    EXPECT_EQ(many[100], "/MP3101-Song.mp3");
}

// A track that would need more is raised by 24 dB, and named: a tone at -90 dBFS becomes one at -66 dBFS, not a
// square wave at full scale.
TEST_F(DiscJobsTest, NormalisingRaisesANearlySilentTrackBy24DecibelsAtMostAndNamesIt)
{
    messages.SetHidden(true);
    // The limit is checked for both kinds of disc that normalise, once through an image and once
    // through a burned CD.
    for (const CompilationType type : {Mp3Cd, AudioCd}) {
        SCOPED_TRACE(int(type));
        compilation.Clear();
        compilation.SetType(type);
        // An amplitude of 0.0000316 is -90 dBFS, about one step of a 16-bit sample.
        AddTrack("a quiet.wav", "Quiet", {}, "aevalsrc=0.0000316*sin(2*PI*440*t):d=1");
        // At 0.1, or -20 dBFS, this track needs 20 dB to reach full scale. That is below the limit
        // of 24, so it must not be named.
        AddTrack("b loud.wav", "Loud", {}, "aevalsrc=0.1*sin(2*PI*440*t):d=1");
        messages.StartTranscript();
        if (type == AudioCd) {
            drive.InsertBlank("CD-R");
            ASSERT_FALSE(jobs.Burn().Failed());
        } else {
            ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
        }
        const std::string transcript = messages.TakeTranscript();
        EXPECT_THAT(transcript, HasSubstr("Quiet is nearly silent, so normalizing raised it by no more than 24 dB."));
        EXPECT_THAT(transcript, Not(HasSubstr("Loud is nearly silent")));

        if (type == AudioCd) {
            // The burned samples are read from the simulated disc directly, so no decoder stands
            // between the test and what was written.
            const std::string bytes = ReadText(drive.PathOf("disc.bin"));
            ByteReader burned(AsBytes(bytes));
            int peak = 0;
            // Covers the first second of sound, 44,100 samples for each of two channels, which
            // lies within the quiet track. The second condition ends the loop should the disc hold
            // less.
            for (int i = 0; i < 2 * 44100 && burned.Remaining() >= 2; ++i)
                peak = std::max(peak, std::abs(int(int16_t(burned.U16Le()))));
            // The range is wide because the source swings by only about one step, so rounding
            // weighs heavily once it is raised about 16 times.
            EXPECT_THAT(peak, testing::AllOf(testing::Ge(13), testing::Le(19))); // -66 dBFS is 16.4
        } else {
            RunTool({"7z", "x", "-y", "out.iso"});
            // The name has a number because "Quiet" would otherwise be sorted behind "Loud",
            // against the order of the rows.
            EXPECT_THAT(RunTool({"sh", "-c", "ffmpeg -i MP301-Quiet.mp3 -af volumedetect -f null - 2>&1"}),
                        testing::ContainsRegex("max_volume: -6[5-7]\\."));
        }
    }
}

// Each MP3 that the disc encodes carries the track's tags, in ID3v2 as in ID3v1, as mutagen reads them; the track
// number is its place on the disc.
TEST_F(DiscJobsTest, EncodedMp3FilesCarryTheTagsOfTheirTracks)
{
    // A second of a sine tone in stereo, with these tags.
    const auto makeTagged = [](const std::string& file, std::vector<std::pair<std::string, std::string>> tags,
                               LStringList options = {}) {
        LStringList command = {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=1", "-ac", "2"};
        command.insert(command.end(), options.begin(), options.end());
        for (const auto& [key, value] : tags)
            command.insert(command.end(), {"-metadata", key + "=" + value});
        command.push_back(file);
        RunTool(command);
    };
    // The file has a track number of its own, 7, which must give way to its place on this disc.
    makeTagged(
        "a.flac",
        {{"title", "Grüße aus Köln"}, {"artist", "Chor"}, {"album", "Lieder"}, {"genre", "Folk"}, {"track", "7"}});
    // The snowman is not in ISO 8859-1, so the two kinds of tag have to differ for this title.
    makeTagged("b.mp3", {{"title", "Snow \u2603"}, {"artist", "Winter"}, {"album", "Cold"}, {"genre", "Ambient"}},
               {"-id3v2_version", "3"});
    // Without tags, the title comes from the file's name, and the artist and the album from the
    // album text set below.
    makeTagged("c.wav", {});
    compilation.SetType(Mp3Cd);
    compilation.SetAlbum(AlbumText{.title = "Winterreise", .artist = "Various"});
    messages.SetHidden(true);
    Adder adder(compilation, messages);
    // The tracks go through the real adder here, because the helper of the fixture fills in no
    // tags.
    adder.AddFiles({TestPath("a.flac"), TestPath("b.mp3"), TestPath("c.wav")});
    ASSERT_EQ(compilation.RowCount(), 3U);
    ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    RunTool({"7z", "x", "-y", "-odisc", "out.iso"});

    // Prints two lines for each file: first the ID3v2 tag, then the ID3v1 tag from the last 128
    // bytes. A dash stands for a frame that is missing.
    const std::string script = "import sys\n"
                               "from mutagen.id3 import ID3, ParseID3v1\n"
                               "for name in sys.argv[1:]:\n"
                               "    for tag in ID3(name), ParseID3v1(open(name, 'rb').read()[-128:]):\n"
                               "        print(*(tag[frame].text[0] if frame in tag else '-' for frame in"
                               " ('TIT2', 'TPE1', 'TALB', 'TRCK')),"
                               " tag['TCON'].genres[0] if 'TCON' in tag else '-', sep='|')\n";
    // The longer tag gives the place and the total, as in 1/3, while the old one has room for the
    // place alone. It also shows a question mark where a character cannot be held.
    const std::string tagged = "Grüße aus Köln|Chor|Lieder|1/3|Folk\n"
                               "Grüße aus Köln|Chor|Lieder|1|Folk\n"
                               "Snow \u2603|Winter|Cold|2/3|Ambient\n"
                               "Snow ?|Winter|Cold|2|Ambient\n"
                               "c|Various|Winterreise|3/3|-\n"
                               "c|Various|Winterreise|3|-\n";
    EXPECT_EQ(RunTool({"/usr/bin/python3", "-c", script, "disc/a.mp3", "disc/b.mp3", "disc/c.mp3"}), tagged);
    // Behind the tag, the first frame still gives the exact length: a second of sound.
    EXPECT_EQ(RunTool({"ffmpeg", "-v", "error", "-i", "disc/a.mp3", "-f", "s16le", "-"}).size(), 44100U * 4);

    // Without normalising, the disc takes the conversions made on adding, with the tracks' tags in place of their
    // sources', and the MP3 file as it is.
    kNormalizeLevelSetting.Set(0);
    ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    RunTool({"7z", "x", "-y", "-odisc", "out.iso"});
    // The second file is left out of this check, since it now goes to the disc with the tags it
    // came with. The comparison below covers it.
    EXPECT_EQ(RunTool({"/usr/bin/python3", "-c", script, "disc/a.mp3", "disc/c.mp3"}),
              "Grüße aus Köln|Chor|Lieder|1/3|Folk\nGrüße aus Köln|Chor|Lieder|1|Folk\n"
              "c|Various|Winterreise|3/3|-\nc|Various|Winterreise|3|-\n");
    RunTool({"cmp", "b.mp3", "disc/b.mp3"});
    EXPECT_EQ(RunTool({"ffmpeg", "-v", "error", "-i", "disc/c.mp3", "-f", "s16le", "-"}).size(), 44100U * 4);
}

TEST_F(DiscJobsTest, Mp3FilesConvertedOnAddingKeepTheOrderOfTheirSources)
{
    messages.SetHidden(true);
    kNormalizeLevelSetting.Set(0);
    compilation.SetType(Mp3Cd);
    // By its own name the converted file would come behind "b.mp3", while its source "a.flac"
    // comes before it.
    AddTrack("z converted.mp3", "One", "a.flac");
    AddTrack("b.mp3", "Two");
    ASSERT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    EXPECT_THAT(ListImage("out.iso"), ElementsAre("/One.mp3", "/Two.mp3"));
}

// The tracks of an MP3 disc are decoded as those of an audio CD are: each stream of a joined FLAC file once, a damaged
// lossless file refused, and what damage cost a lossy one told by name.
TEST_F(DiscJobsTest, Mp3TracksAreDecodedWholeOrRefused)
{
    messages.SetHidden(true);
    compilation.SetType(Mp3Cd);
    // Used in place of the fixture's helper because these files are made beforehand and must not
    // be written over.
    const auto add = [&](const std::string& file) {
        TrackItem item{.name = GetFileTitle(file), .path = TestPath(file), .track = {.path = TestPath(file)}};
        LSilentTaskContext task;
        ASSERT_EQ(OpenTrackSource(task, item.track.path, item.track.source), TaskResult::Done);
        compilation.InsertTrack(compilation.RowCount(), item);
    };
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "a.wav", "synth", "2", "sine", "440"});
    // Differs from the first file in rate and channels, so the joined file changes its format in
    // the middle. A decoder that stops at the end of the first stream, or keeps its format, gets
    // the length wrong.
    RunTool({"sox", "-R", "-n", "-r", "22050", "-c", "1", "b.wav", "synth", "2", "sine", "660"});
    RunTool({"flac", "-s", "a.wav", "b.wav"});
    RunTool({"sh", "-c", "cat a.flac b.flac >joined.flac"});
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "noise.wav", "synth", "10", "pinknoise"});
    RunTool({"ffmpeg", "-v", "error", "-i", "noise.wav", "-b:a", "192k", "noise.mp3"});
    LByteBuffer mp3 = ReadBytes(TestPath("noise.mp3"));
    // At 192 kbit/s a second takes 24,000 bytes, so the 20,000 zeroed ones cost about 0.8 seconds.
    // The message is expected to say "about 0." for that reason.
    std::fill_n(mp3.begin() + ptrdiff_t(mp3.size() / 2), 20'000, 0);
    WriteTestFile("zeroed.mp3", mp3);
    add("joined.flac");
    add("zeroed.mp3");

    const BurnErrorCode outcome = jobs.Burn(TestPath("out.iso"));
    ASSERT_FALSE(outcome.Failed());
    // The burn succeeds, and the loss is attached to the outcome as a further entry. One entry
    // means that the joined file caused no complaint.
    ASSERT_EQ(outcome.further.size(), 1);
    EXPECT_EQ(outcome.further[0].code, BurnError::SoundConcealed);
    EXPECT_THAT(outcome.further[0].message, HasSubstr(TestPath("zeroed.mp3") + ": about 0."));
    RunTool({"7z", "x", "-odisc", "out.iso"});
    const std::string seconds =
        RunTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", "disc/joined.mp3"});
    // Two streams of two seconds each make four, which rules out a stream that was dropped or
    // played twice.
    EXPECT_NEAR(std::strtod(seconds.c_str(), nullptr), 4.0, 0.1);

    LByteBuffer flac = ReadBytes(TestPath("a.flac"));
    // The front half still opens as a FLAC file, so the track can be added. The damage comes to
    // light only when its sound is decoded for the burn.
    flac.resize(flac.size() / 2);
    WriteTestFile("cut.flac", flac);
    add("cut.flac");
    const BurnErrorCode cut = jobs.Burn(TestPath("out.iso"));
    // Unlike the lossy file, a damaged lossless one stops the whole job, and the message names the
    // file.
    EXPECT_TRUE(cut.Is(BurnError::SourceUnreadable));
    EXPECT_THAT(cut.first.message, HasSubstr(TestPath("cut.flac") + ": The sound is damaged"));
}

// A damaged lossless file never becomes an MP3 file: it is refused as damaged when it is converted on adding, and
// when it was whole then but is damaged by the time the burn normalises it and encodes it again.
TEST_F(DiscJobsTest, ADamagedLosslessFileIsNotEncodedToMp3)
{
    messages.SetHidden(true);
    compilation.SetType(Mp3Cd);
    for (const auto& [path, whole, judge] : MakeDamagedLosslessFiles()) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(PassesWithinLimits([&] {
            messages.StartTranscript();
            Adder adder(compilation, messages);
            adder.AddFiles({path});
            // Relies on an empty compilation: each round takes its row out again at the end.
            return compilation.RowCount() == 0 && adder.RefusedFileCount() == 1 &&
                   messages.TakeTranscript().find(path + " is damaged") != std::string::npos;
        }));

        const std::string track = TestPath("track" + GetFileExtension(path));
        // The track starts as a copy of the whole file, so it can be opened and added like a good
        // one.
        ASSERT_TRUE(CopyFileReplacing(whole, track));
        TrackItem item{.name = "Track", .path = track, .track = {.path = track}};
        LSilentTaskContext task;
        ASSERT_EQ(OpenTrackSource(task, track, item.track.source), TaskResult::Done);
        // The damaged content takes its place under the same path only now, after the source was
        // opened. Doing so earlier would test the refusal on adding a second time.
        ASSERT_TRUE(CopyFileReplacing(path, track));
        compilation.InsertTrack(0, item);
        EXPECT_TRUE(PassesWithinLimits([&] {
            const BurnErrorCode outcome = jobs.Burn(TestPath("out.iso"));
            return outcome.Is(BurnError::SourceUnreadable) &&
                   outcome.first.message.find(track + ": The sound is damaged") != std::string::npos;
        }));
        // Leaves the compilation empty for the first check of the next round.
        compilation.RemoveRow(0);
    }
}

// A lossy file that is not MP3 is converted when it is added; what damage cost it then is told at the burn by its
// name, whether the disc encodes the track again or takes the converted file as it is.
TEST_F(DiscJobsTest, DamageConcealedWhenATrackWasConvertedOnAddingIsToldAtTheBurn)
{
    messages.SetHidden(true);
    compilation.SetType(Mp3Cd);
    RunTool({"sox", "-R", "-n", "-r", "44100", "-c", "2", "noise.wav", "synth", "10", "pinknoise"});
    RunTool({"ffmpeg", "-v", "error", "-i", "noise.wav", "-b:a", "192k", "noise.mp2"});
    LByteBuffer mp2 = ReadBytes(TestPath("noise.mp2"));
    // Again 20,000 bytes at 192 kbit/s, about 0.8 seconds of sound.
    std::fill_n(mp2.begin() + ptrdiff_t(mp2.size() / 2), 20'000, 0);
    WriteTestFile("zeroed.mp2", mp2);
    Adder adder(compilation, messages);
    // The undamaged twin is there to show that only the damaged file is named at the burn.
    adder.AddFiles({TestPath("noise.mp2"), TestPath("zeroed.mp2")});
    ASSERT_EQ(compilation.RowCount(), 2U);

    // At 0 the disc takes the converted file as it is, and at 100 it encodes the track again. The
    // loss dates from the conversion, so it has to be remembered with the track in both cases.
    for (const int level : {0, 100}) {
        SCOPED_TRACE(level);
        kNormalizeLevelSetting.Set(level);
        const BurnErrorCode outcome = jobs.Burn(TestPath("out.iso"));
        ASSERT_FALSE(outcome.Failed());
        ASSERT_EQ(outcome.further.size(), 1);
        EXPECT_EQ(outcome.further[0].code, BurnError::SoundConcealed);
        // Names the file that the user added, not the MP3 file that was made from it.
        EXPECT_THAT(outcome.further[0].message, HasSubstr(TestPath("zeroed.mp2") + ": about 0."));
    }

    // So does a conversion made alone, as when a file comes back from an editor.
    CreateFolderRecursive(TestPath("alone"));
    LSilentTaskContext task;
    std::string mp3;
    int64_t lostMs = 0;
    ASSERT_EQ(ConvertToMp3(messages, task, TestPath("zeroed.mp2"), TestPath("alone"), mp3, &lostMs),
              ConversionResult::Done);
    // The bounds enclose the 833 ms that 20,000 bytes amount to, with room for the frames at both
    // edges of the gap.
    EXPECT_THAT(lostMs, testing::AllOf(testing::Gt(500), testing::Lt(1200)));
}

TEST_F(DiscJobsTest, SessionAtOnceAndFinalizingHoldEachOther)
{
    compilation.SetType(AudioCd);
    AddTrack("a.wav", "One");
    drive.InsertBlank("CD-R");
    script.InDialog("Burn Audio CD", [](Driver& dialog) {
        // The first click makes Session-At-Once unavailable, and the second takes that back. Only
        // then can the click on Session-At-Once take effect, which in turn locks Finalize.
        dialog.Click(kFinalize);
        EXPECT_FALSE(dialog.Window().IsControlEnabled(kSessionAtOnce));
        dialog.Click(kFinalize);
        dialog.Click(kSessionAtOnce);
        EXPECT_FALSE(dialog.Window().IsControlEnabled(kFinalize));
        Confirm(dialog);
    });
    script.AnswerMessageBox("Burn has completed successfully", "OK");
    EXPECT_FALSE(jobs.Burn().Failed());
    // Only Session-At-Once sends a cue sheet, so one such command proves that the drive was really
    // asked for that mode.
    EXPECT_THAT(drive.Commands("SEND CUE SHEET"), testing::SizeIs(1));
}

// A hidden burn says what the disc leaves out of the compilation, or puts in its place.
TEST_F(DiscJobsTest, AnAudioCdSaysWhatItsWriteModeAndItsShortestTrackMakeOfTheCompilation)
{
    compilation.SetType(AudioCd);
    ByteWriter empty; // a WAVE file of 16-bit stereo whose data chunk is empty
    empty.Text("RIFF");
    // The size in the header leaves out the first eight bytes: 44 bytes without samples give 36.
    empty.U32Le(36);
    empty.Text("WAVEfmt ");
    // Two 16-bit fields are written as one number: with the low half first, 2 << 16 | 1 stores 1
    // and then 2.
    for (const uint32_t field : {16, 2 << 16 | 1, 44100, 44100 * 4, 16 << 16 | 4, 0x61746164, 0})
        empty.U32Le(field);
    WriteTestFile("empty.wav", AsText(empty.Data()));
    AddTrack("empty.wav", "Empty", {}, "");
    AddTrack("short.wav", "Short", {}, "sine=d=1");
    TrackItem item = compilation.Tracks().back();
    // One title is enough to give the disc CD-TEXT, which the checks in the loop depend on.
    item.track.title = "A title";
    compilation.ReplaceTrack(1, item);
    messages.SetHidden(true);
    // Track-At-Once, the drive makes its own pause of two seconds before each track.
    for (const bool atOnce : {false, true}) {
        for (const double pause : {2.0, 0.0, 5.0}) {
            SCOPED_TRACE(FormatString("at once %d, pause %g", atOnce, pause));
            settings.sessionAtOnce = atOnce;
            settings.audioPause = pause;
            settings.Save();
            // Each round writes the disc, so each needs a new blank.
            drive.InsertBlank("CD-R");
            messages.StartTranscript();
            ASSERT_FALSE(jobs.Burn().Failed());
            const std::string transcript = messages.TakeTranscript();
            EXPECT_THAT(transcript, HasSubstr("Empty holds no sound, so it is burned as 4 seconds of silence, the "
                                              "shortest track that a CD has."));
            // The second track has a second of sound and is also shorter than four seconds, but it
            // is only filled up and not replaced, so it is not mentioned.
            EXPECT_THAT(transcript, Not(HasSubstr("Short")));
            // The note and the CD-TEXT on the disc exclude each other: one of the two is expected
            // in each round.
            EXPECT_EQ(transcript.find("CD-TEXT needs Session-At-Once") != std::string::npos, !atOnce);
            EXPECT_EQ(FileExists(drive.PathOf("disc.cdt")), atOnce);
            const std::string pauseNote =
                FormatString("Written Track-At-Once, the tracks are parted by the drive's own pause of 2 seconds, "
                             "not by the pause of %g seconds that was asked for.",
                             pause);
            // Of the six rounds, the note belongs in two: Track-At-Once with a pause of 0 and of
            // 5. A pause of 2 is what the drive makes anyway, and Session-At-Once can write the
            // others as asked.
            EXPECT_EQ(transcript.find(pauseNote) != std::string::npos, !atOnce && pause != 2) << transcript;
        }
    }
}

TEST_F(DiscJobsTest, CopiesFromAReaderToABurner)
{
    SimulatedDrive reader("B");
    // A drive that writes nothing can serve as a source but must not be offered as a target.
    reader.LimitWriting("");
    reader.InsertImage("DVD-ROM", MakeImage());
    script.InDialog("Select the Drive to Copy From", [](Driver& dialog) {
        dialog.Window().SelectPullDownByText(103, "SIM B");
        Confirm(dialog);
    });
    script.InDialog("Burn Target ISO Disc", [](Driver& dialog) {
        // The label comes from the disc being copied, dot included, and is accepted as it stands.
        EXPECT_EQ(dialog.Window().GetItemText(kLabel), "Old.1");
        EXPECT_EQ(dialog.Window().GetPullDownSelectedText(kTarget), "SIM A");
        Confirm(dialog);
    });
    script.AnswerMessageBox("Copy has completed successfully", "OK");

    EXPECT_FALSE(jobs.CopyDisc().Failed());
    EXPECT_THAT(ListImage(drive.PathOf("disc.iso")), ElementsAre("/old.txt"));
    // The copy used a label of its own and leaves that of the open compilation alone.
    EXPECT_EQ(compilation.Label(), "Holiday");
    EXPECT_THAT(LDirectoryIterator(GetTempFolder(), "copy*").Names(), IsEmpty());
}

TEST_F(DiscJobsTest, AnAudioCopyKeepsItsCdText)
{
    compilation.SetType(AudioCd);
    AddTrack("a.wav", "One");
    TrackItem item = compilation.Tracks().front();
    item.track.title = "First song";
    item.track.performer = "Singer";
    compilation.ReplaceTrack(0, item);
    kAlbumTitleSetting.Set("Album");
    // CD-TEXT reaches a disc only in this mode, and without it the source would have none to copy.
    settings.sessionAtOnce = true;
    settings.Save();
    messages.SetHidden(true);
    drive.InsertBlank("CD-R");
    ASSERT_FALSE(jobs.Burn().Failed());

    const SimulatedDrive target("B", "CD-R");
    ASSERT_FALSE(jobs.CopyDisc(target.Name()).Failed());
    EXPECT_EQ(ReadBytes(target.PathOf("disc.cdt")), ReadBytes(drive.PathOf("disc.cdt")));

    // A drive without Session-At-Once would lose it.
    SimulatedDrive old("C", "CD-R");
    // Refusing this command, GET CONFIGURATION, makes the drive look like one that does not know
    // Session-At-Once.
    old.Fail(0x46, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    messages.StartTranscript();
    EXPECT_TRUE(jobs.CopyDisc(old.Name()).Is(BurnError::WriteModeRefused));
    EXPECT_THAT(messages.TakeTranscript(), HasSubstr("would not be exact: the CD-TEXT is left out."));
}

// The CD-TEXT of the source is read again when its READ fails, as other reads are, and reaches the copy as it stands:
// a track without a performer keeps none. A copy that cannot have it is refused, unless the setting allows it.
TEST_F(DiscJobsTest, AnAudioCopyHasAllTheCdTextOfItsSourceOrSaysThatItIsLost)
{
    compilation.SetType(AudioCd);
    for (const char* name : {"a.wav", "b.wav"})
        AddTrack(name, name);
    TrackItem item = compilation.Tracks().front();
    item.track.title = "First song";
    item.track.performer = "Singer";
    compilation.ReplaceTrack(0, item);
    item = compilation.Tracks().back();
    item.track.title = "Second song";
    // The second track gets a title but no performer, although the album has an artist. A copy
    // that filled the gap from the album would differ from its source.
    compilation.ReplaceTrack(1, item);
    kAlbumTitleSetting.Set("Album");
    kAlbumArtistSetting.Set("Band");
    settings.sessionAtOnce = true;
    settings.Save();
    messages.SetHidden(true);
    drive.InsertBlank("CD-R");
    ASSERT_FALSE(jobs.Burn().Failed());
    // Both files are kept in memory to compare the copies with, as the drive is used again below.
    const LByteBuffer cdText = ReadBytes(drive.PathOf("disc.cdt"));
    const LByteBuffer music = ReadBytes(drive.PathOf("disc.bin"));
    // A pressed disc has no ATIP: its first READ TOC asks for the tracks, its second for the CD-TEXT.
    WriteTestFile("recorders/A/media", "CD-ROM");

    SimulatedDrive target("B", "CD-R");
    const ScsiSense mediumError{SenseKey::MediumError, 0x11, 0x00};
    for (const int failures : {0, 2, 4}) {
        SCOPED_TRACE(FormatString("%d failures", failures));
        // The copy before this one made its target the selected drive, so the source has to be
        // chosen again.
        settings.drive = 0;
        settings.Save();
        // The tray opens after a job, and the source has to be readable again.
        drive.CloseTray();
        drive.ClearFaults();
        if (failures > 0)
            drive.Fail(0x43, 1, mediumError, failures);
        target.InsertBlank("CD-R");
        target.ClearCommands();
        messages.StartTranscript();
        const BurnErrorCode outcome = jobs.CopyDisc(target.Name());
        const std::string transcript = messages.TakeTranscript();
        // With none or two failures a repeated read gets through and the copy must be exact. With
        // four, the tries are used up.
        if (failures < 4) {
            ASSERT_FALSE(outcome.Failed()) << FormatBurnErrorLine(outcome.first);
            EXPECT_EQ(ReadBytes(target.PathOf("disc.cdt")), cdText);
            // Compared inside EXPECT_TRUE so that a failure does not print the whole sound.
            EXPECT_TRUE(ReadBytes(target.PathOf("disc.bin")) == music);
            continue;
        }
        EXPECT_TRUE(outcome.Is(BurnError::DiscUnreadable)) << FormatBurnErrorLine(outcome.first);
        EXPECT_THAT(FormatBurnErrorLine(outcome.first), HasSubstr("CD-TEXT"));
        // The reason given to the user keeps the drive's own sense, and the target was not
        // touched.
        EXPECT_EQ(outcome.first.senseKey, uint8_t(mediumError.key));
        EXPECT_EQ(outcome.first.asc, mediumError.asc);
        EXPECT_FALSE(target.WasAskedToRecord());
    }
    // The target loses the CD-TEXT as surely when it cannot write it: it does not tell where the lead-in begins, or
    // it refuses the cue sheet that has CD-TEXT.
    const struct {
        std::string_view what;
        std::function<void()> arrange;
        std::string_view why;
    } targetFaults[] = {
        {"no ATIP", [&] { target.Fail(0x43, 1, mediumError); },
         "The disc has no CD-TEXT - the drive did not tell where the lead-in of its disc begins"},
        {"no cue sheet with CD-TEXT",
         [&] {
             // Refused just once. A second cue sheet, without CD-TEXT, is then accepted, which the
             // rounds that allow an inexact copy rely on.
             target.Fail(0x5D, 1, {SenseKey::IllegalRequest, 0x24, 0x00}, 1);
         },
         "The disc has no CD-TEXT - the drive cannot write it"},
    };
    // Restores both drives, makes the fault and copies. The fault has to be made after the faults
    // are cleared, or it would be wiped out again.
    const auto copyToFaultyTarget = [&](const auto& fault) {
        settings.drive = 0;
        settings.Save();
        drive.CloseTray();
        drive.ClearFaults();
        target.InsertBlank("CD-R");
        target.ClearFaults();
        fault.arrange();
        messages.StartTranscript();
        const BurnErrorCode outcome = jobs.CopyDisc(target.Name());
        return std::pair(outcome, messages.TakeTranscript());
    };
    for (const auto& fault : targetFaults) {
        SCOPED_TRACE(fault.what);
        const auto [outcome, transcript] = copyToFaultyTarget(fault);
        // The default is to refuse: the message gives the cause and the setting that would allow
        // the copy, and no sound has been written.
        EXPECT_TRUE(outcome.Is(BurnError::CdTextNotWritten)) << FormatBurnErrorLine(outcome.first);
        EXPECT_THAT(transcript, HasSubstr(fault.why));
        EXPECT_THAT(transcript, HasSubstr("an exact copy needs it (the setting \"AllowInexactAudioCopy\""));
        EXPECT_THAT(transcript, HasSubstr("nothing was written"));
        EXPECT_FALSE(FileExists(target.PathOf("disc.bin")));
    }

    SetSetting("Settings", "AllowInexactAudioCopy", "1");
    // The same two faults with the setting on. The music arrives unchanged, and the loss is still
    // reported.
    for (const auto& fault : targetFaults) {
        SCOPED_TRACE(fault.what);
        const auto [outcome, transcript] = copyToFaultyTarget(fault);
        EXPECT_FALSE(outcome.Failed()) << FormatBurnErrorLine(outcome.first);
        EXPECT_THAT(transcript, HasSubstr(fault.why));
        EXPECT_TRUE(ReadBytes(target.PathOf("disc.bin")) == music);
    }
    settings.drive = 0;
    settings.Save();
    drive.CloseTray();
    drive.ClearFaults();
    // This time the source cannot deliver its CD-TEXT. With the setting still on, the copy is made
    // without it.
    drive.Fail(0x43, 1, mediumError, 4);
    target.InsertBlank("CD-R");
    target.ClearFaults();
    messages.StartTranscript();
    ASSERT_FALSE(jobs.CopyDisc(target.Name()).Failed());
    EXPECT_THAT(messages.TakeTranscript(), HasSubstr("The CD-TEXT cannot be read from the source"));
    EXPECT_FALSE(FileExists(target.PathOf("disc.cdt")));
}

// A CD is stereo: the other channels are folded into two as ffmpeg folds them (ITU-R BS.775), and the user is told
// once, without a question.
TEST_F(DiscJobsTest, ATrackOfMoreThanTwoChannelsIsMixedDownToStereo)
{
    compilation.SetType(AudioCd);
    // Each channel has its own frequency and level, so a channel that is dropped, swapped or
    // weighted wrongly changes the mixed sound.
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "aevalsrc=0.3*sin(2*PI*220*t)|0.2*sin(2*PI*330*t)|0.4*sin(2*PI*440*t)|0.5*sin(2*PI*50*t)|"
             "0.2*sin(2*PI*550*t)|0.3*sin(2*PI*660*t):c=5.1:d=4",
             "surround.wav"});
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=4", "-ac", "2", "stereo.wav"});
    Adder adder(compilation, messages);
    adder.AddFiles({TestPath("surround.wav"), TestPath("stereo.wav")});
    ASSERT_EQ(compilation.RowCount(), 2U);
    drive.InsertBlank("CD-R");
    // Normalising would change the level, and the burned samples could not be compared with those
    // of ffmpeg.
    kNormalizeLevelSetting.Set(0);
    messages.SetHidden(true);
    messages.StartTranscript();
    ASSERT_FALSE(jobs.Burn().Failed());

    const std::string transcript = messages.TakeTranscript();
    constexpr std::string_view kTold = "surround has 6 channels, which are mixed down to stereo.";
    EXPECT_THAT(transcript, HasSubstr(kTold));
    // The first and the last place where the text occurs are the same, so it is said once.
    EXPECT_EQ(transcript.find(kTold), transcript.rfind(kTold));
    EXPECT_THAT(transcript, Not(HasSubstr("?")));
    EXPECT_THAT(
        RunTool({"env", "-C", drive.PathOf(""), "cd-info", "--no-device-info", "--no-cddb", "--cue-file", "disc.cue"}),
        HasSubstr("CD-ROM Track List (1 - 2)"));
    const std::string folded = RunTool({"ffmpeg", "-v", "error", "-i", "surround.wav", "-ac", "2", "-f", "s16le", "-"});
    // The surround track is the first on the disc. Its four seconds are cut off at the length of
    // the reference, and the size is checked below so that a shorter disc does not pass.
    const std::string burned = ReadText(drive.PathOf("disc.bin")).substr(0, folded.size());
    ByteReader expected(AsBytes(folded)), actual(AsBytes(burned));
    int largestDifference = 0;
    while (expected.Remaining() >= 2 && actual.Remaining() >= 2)
        largestDifference = std::max(largestDifference, std::abs(int16_t(expected.U16Le()) - int16_t(actual.U16Le())));
    EXPECT_EQ(burned.size(), folded.size());
    // A difference of one step allows for rounding in the two mixers.
    EXPECT_LE(largestDifference, 1);
}

// Each pause holds sound of its own, as a hidden track does. The copy adds no pause that the settings ask for, and
// leaves the sound as it is.
TEST_F(DiscJobsTest, AnAudioCopyKeepsThePausesOfItsSource)
{
    // The pauses are counted in sectors, 75 to the second: one second, none, three, two and none.
    const std::vector<int> pauses = {75, 0, 225, 150, 0};
    std::vector<LByteBuffer> tracks;
    for (size_t i = 0; i < pauses.size(); ++i)
        tracks.push_back(NoiseBytes((size_t(pauses[i]) + 300 + 11 * i) * 2352, uint32_t(i + 1)));
    drive.InsertAudioCd(tracks, pauses);
    settings.sessionAtOnce = true;
    // Asks for pauses of two seconds, which a copy must ignore.
    settings.audioPause = 2;
    settings.Save();
    messages.SetHidden(true);

    const SimulatedDrive target("B", "CD-R");
    ASSERT_FALSE(jobs.CopyDisc(target.Name()).Failed());
    EXPECT_EQ(ReadText(target.PathOf("disc.cue")), ReadText(drive.PathOf("disc.cue")));
    EXPECT_TRUE(ReadBytes(target.PathOf("disc.bin")) == ReadBytes(drive.PathOf("disc.bin")));
    const auto cdInfo = [](const SimulatedDrive& disc) {
        const std::string text = RunTool({"env", "-C", disc.PathOf(""), "cd-info", "--no-device-info", "--no-cddb",
                                          "--no-analyze", "--cue-file", "disc.cue"});
        // Drops what cd-info prints before the list of tracks, so only the tracks are compared.
        return text.substr(text.find("CD-ROM Track List"));
    };
    EXPECT_EQ(cdInfo(target), cdInfo(drive));
}

// Pre-emphasis, the permission to copy and four channels are each track's own, written at once or track by track.
// The copy finds the index points after index 01 by sub-channel Q, and writes them where its source has them.
TEST_F(DiscJobsTest, AnAudioCopyKeepsTheIndexPointsOfItsTracks)
{
    drive.InsertAudioCd({NoiseBytes(600 * 2352, 1), NoiseBytes(600 * 2352, 2)});
    std::string cue = ReadText(drive.PathOf("disc.cue"));
    // At 75 sectors to the second these are the sectors 225 and 385, both inside the first track
    // with its 600.
    constexpr std::string_view kIndexPoints = "    INDEX 02 00:03:00\n    INDEX 03 00:05:10\n";
    // Inserted directly behind the line of the first INDEX 01, which is that of track 1.
    cue.insert(cue.find('\n', cue.find("INDEX 01")) + 1, kIndexPoints);
    // The simulated drive keeps its disc in this folder, so rewriting the sheet changes the disc
    // that it plays.
    WriteTestFile("recorders/A/disc.cue", cue);
    settings.sessionAtOnce = true;
    settings.Save();
    messages.SetHidden(true);

    SimulatedDrive target("B", "CD-R");
    ASSERT_FALSE(jobs.CopyDisc(target.Name()).Failed());
    EXPECT_THAT(ReadText(target.PathOf("disc.cue")), HasSubstr(kIndexPoints));
    EXPECT_TRUE(ReadBytes(target.PathOf("disc.bin")) == ReadBytes(drive.PathOf("disc.bin")));

    // Written track by track, they would be lost.
    SimulatedDrive old("C", "CD-R");
    old.Fail(0x46, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    // The copy just made selected its target. This makes the first drive the source again and puts
    // the other settings back to their defaults.
    LDiskBurnSettings{.drive = 0}.Save();
    messages.StartTranscript();
    const BurnErrorCode refused = jobs.CopyDisc(old.Name());
    EXPECT_TRUE(refused.Is(BurnError::WriteModeRefused));
    EXPECT_THAT(messages.TakeTranscript(), HasSubstr("the index points within the tracks are left out"));
    EXPECT_FALSE(old.WasAskedToRecord());
}

// Sub-channel Q carries the catalogue number in sector 25 and a track's ISRC in sector 50 of every hundred of the
// track, where it tells no position. Boundaries that follow such a sector are found where they are, and the copy
// carries the codes on.
TEST_F(DiscJobsTest, AnAudioCopyIsExactWhereTheSubChannelCarriesItsCodes)
{
    std::vector<LByteBuffer> tracks;
    // These lengths put the beginnings of the tracks at 0, 376 and 376 + 451 = 827. In the sheet
    // below, 00:05:01 is 5 * 75 + 1 = 376 and 00:11:02 is 827, while the index points 00:02:26 and
    // 00:07:02 are 176 and 527. Each of the four boundaries thus comes right after a sector that
    // tells no position.
    for (const size_t sectors : {376, 451, 395})
        tracks.push_back(NoiseBytes(sectors * 2352, uint32_t(sectors)));
    drive.InsertAudioCd(tracks);
    // Track 1 begins its hundreds at -150, track 2 at 376, track 3 at 827: the sectors before 176 and 376 carry the
    // catalogue number, those before 527 and 827 an ISRC.
    WriteTestFile("recorders/A/disc.cue", "CATALOG 0724384260927\n"
                                          "FILE \"disc.bin\" BINARY\n"
                                          "  TRACK 01 AUDIO\n"
                                          "    ISRC GBAYE6700012\n"
                                          "    INDEX 01 00:00:00\n"
                                          "    INDEX 02 00:02:26\n"
                                          "  TRACK 02 AUDIO\n"
                                          "    ISRC USRC17607839\n"
                                          "    INDEX 00 00:05:01\n"
                                          "    INDEX 01 00:06:01\n"
                                          "    INDEX 02 00:07:02\n"
                                          "  TRACK 03 AUDIO\n"
                                          "    ISRC FRZ039800212\n"
                                          "    INDEX 00 00:11:02\n"
                                          "    INDEX 01 00:12:02\n");
    settings.sessionAtOnce = true;
    settings.Save();
    messages.SetHidden(true);

    const SimulatedDrive target("B", "CD-R");
    ASSERT_FALSE(jobs.CopyDisc(target.Name()).Failed());
    EXPECT_EQ(ReadText(target.PathOf("disc.cue")), ReadText(drive.PathOf("disc.cue")));
    EXPECT_TRUE(ReadBytes(target.PathOf("disc.bin")) == ReadBytes(drive.PathOf("disc.bin")));
    // cdrdao takes the index points for a pause that runs past the track's end, so they are left out for it.
    std::string cue = ReadText(target.PathOf("disc.cue"));
    // Each pass removes one line with its line break, and the loop ends when none is left.
    for (size_t at; (at = cue.find("    INDEX 02")) != std::string::npos;)
        cue.erase(at, cue.find('\n', at) + 1 - at);
    WriteTestFile("recorders/B/plain.cue", cue);
    const std::string toc = RunTool({"env", "-C", target.PathOf(""), "cdrdao", "show-toc", "plain.cue"});
    EXPECT_THAT(toc, HasSubstr("CATALOG NUMBER: 0724384260927"));
    EXPECT_THAT(toc, HasSubstr("ISRC GB AYE 67 00012"));
    EXPECT_THAT(toc, HasSubstr("ISRC US RC1 76 07839"));
    // Track 2 has its pause from 00:05:01 to 00:06:01, which is one second or 75 sectors.
    EXPECT_THAT(toc, HasSubstr("PREGAP 00:01:00(    75)"));

    // Written track by track, they would be lost.
    SimulatedDrive old("C", "CD-R");
    old.Fail(0x46, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    LDiskBurnSettings{.drive = 0}.Save();
    messages.StartTranscript();
    EXPECT_TRUE(jobs.CopyDisc(old.Name()).Is(BurnError::WriteModeRefused));
    EXPECT_THAT(messages.TakeTranscript(), HasSubstr("the catalogue number and the ISRCs are left out"));
    EXPECT_FALSE(old.WasAskedToRecord());
}

TEST_F(DiscJobsTest, AnAudioCopyKeepsTheFlagsOfEachTrack)
{
    std::vector<LByteBuffer> tracks;
    for (uint32_t i = 0; i < 4; ++i)
        tracks.push_back(NoiseBytes(300 * 2352, i + 1));
    // The lists give no pauses and one set of flags for each track. The second track has none, to
    // show that flags do not spread to the next track.
    drive.InsertAudioCd(tracks, {}, {"PRE DCP", "", "4CH", "DCP"});
    settings.sessionAtOnce = true;
    settings.Save();
    messages.SetHidden(true);
    // The second target writes track by track, and the copy should not be stopped by what that
    // mode loses.
    SetSetting("Settings", "AllowInexactAudioCopy", "1");
    // cd-info's columns "Copy?", "Channels" and "Premphasis?" of each track.
    const auto flagsOf = [](const SimulatedDrive& disc) {
        const std::string text = RunTool({"env", "-C", disc.PathOf(""), "cd-info", "--no-device-info", "--no-cddb",
                                          "--no-analyze", "--cue-file", "disc.cue"});
        LStringList flags;
        for (const std::string_view line : SplitLines(text)) {
            // Keeps the part of a line from the word "audio" on. The columns before it hold
            // numbers and positions, which may differ between the two ways of writing.
            if (const size_t audio = line.find(" audio "); audio != std::string_view::npos)
                flags.emplace_back(Trim(line.substr(audio)));
        }
        return flags;
    };
    // Makes sure first that the source really has the four different sets, since two discs without
    // flags would be equal too.
    ASSERT_THAT(flagsOf(drive), ElementsAre("audio  false  yes   2        yes", "audio  false  no    2        no",
                                            "audio  false  no    4        no", "audio  false  yes   2        no"));

    SimulatedDrive atOnce("B", "CD-R");
    SimulatedDrive trackByTrack("C", "CD-R");
    trackByTrack.Fail(0x46, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    for (const SimulatedDrive* target : {&atOnce, &trackByTrack}) {
        SCOPED_TRACE(target->Name());
        LDiskBurnSettings{.drive = 0}.Save();
        ASSERT_FALSE(jobs.CopyDisc(target->Name()).Failed());
        EXPECT_EQ(flagsOf(*target), flagsOf(drive));
    }
}

// A drive without Session-At-Once writes a copy track by track, with a silent pause of two seconds before each track
// and without CD-TEXT. The user is asked first where that loses something; a hidden run then refuses, unless a setting
// allows such a copy.
TEST_F(DiscJobsTest, AnAudioCopyThatCannotBeExactIsAskedAbout)
{
    // Only the third track has a pause, three seconds filled with noise. So the copy would lose
    // both the length of the pauses and the sound in one.
    const std::vector<int> pauses = {0, 0, 225};
    std::vector<LByteBuffer> tracks;
    for (size_t i = 0; i < pauses.size(); ++i)
        tracks.push_back(NoiseBytes((size_t(pauses[i]) + 300) * 2352, uint32_t(i + 1)));
    SimulatedDrive old("B", "CD-R");
    old.Fail(0x46, 1, {SenseKey::IllegalRequest, 0x20, 0x00});

    constexpr std::string_view kQuestion =
        "SIM B cannot write Session-At-Once, so the copy would be written track by track and would not be exact: "
        "the pauses between the tracks become two seconds long; the sound in the pauses is lost.";
    // Return keeps the disc unwritten: a wrong copy spoils it.
    for (const std::string_view answer : {"Return", "Copy Anyway"}) {
        drive.InsertAudioCd(tracks, pauses);
        script.InDialog("Select the Drive to Copy From", [](Driver& dialog) {
            dialog.Window().SelectPullDownByText(103, "SIM A");
            Confirm(dialog);
        });
        script.InDialog("Burn Target Copy of Audio CD", [](Driver& dialog) {
            dialog.Window().SelectPullDownByText(kTarget, "SIM B");
            dialog.Window().SendCommandToSelf(kNoCommand);
            Confirm(dialog);
        });
        if (answer == "Return")
            script.PressReturnInMessageBox(kQuestion);
        else
            script.AnswerMessageBox(kQuestion, answer);
        if (answer == "Return") {
            EXPECT_TRUE(jobs.CopyDisc().Is(BurnError::Cancelled));
            EXPECT_FALSE(old.WasAskedToRecord());
        } else {
            script.AnswerMessageBox("Copy has completed successfully", "OK");
            EXPECT_FALSE(jobs.CopyDisc().Failed());
            // The third track begins at sector 900, which is 12 seconds: 300 sectors of track 1, a
            // pause of 150, 300 of track 2 and another 150. On the source it begins at 825.
            EXPECT_THAT(ReadText(old.PathOf("disc.cue")), HasSubstr("INDEX 01 00:12:00"));
        }
    }

    messages.SetHidden(true);
    LDiskBurnSettings{.drive = 0}.Save();
    drive.InsertAudioCd(tracks, pauses);
    old.InsertBlank("CD-R");
    // Forgets the commands of the copy made above, so the check below sees only those of the
    // hidden run.
    old.ClearCommands();
    // Nobody is there to answer: a hidden run states what the copy loses, and asks nothing.
    constexpr std::string_view kLosses =
        "the pauses between the tracks become two seconds long; the sound in the pauses is lost";
    messages.StartTranscript();
    const BurnErrorCode refused = jobs.CopyDisc(old.Name());
    EXPECT_TRUE(refused.Is(BurnError::WriteModeRefused));
    EXPECT_THAT(refused.first.message, HasSubstr("AllowInexactAudioCopy"));
    EXPECT_FALSE(old.WasAskedToRecord());
    std::string transcript = messages.TakeTranscript();
    EXPECT_THAT(transcript, HasSubstr(kLosses));
    EXPECT_THAT(transcript, Not(HasSubstr("?")));

    // The setting takes the place of the answer. The loss is stated once, as a fact and not as a
    // question.
    SetSetting("Settings", "AllowInexactAudioCopy", "1");
    drive.InsertAudioCd(tracks, pauses);
    messages.StartTranscript();
    EXPECT_FALSE(jobs.CopyDisc(old.Name()).Failed());
    EXPECT_THAT(ReadText(old.PathOf("disc.cue")), HasSubstr("INDEX 01 00:12:00"));
    transcript = messages.TakeTranscript();
    EXPECT_THAT(transcript, HasSubstr("SIM B cannot write Session-At-Once, so the copy is written track by track and "
                                      "is not exact: " +
                                      std::string(kLosses) + "."));
    EXPECT_EQ(transcript.find(kLosses), transcript.rfind(kLosses));
    EXPECT_THAT(transcript, Not(HasSubstr("?")));

    // Pauses of two silent seconds are what the drive writes anyway.
    SetSetting("Settings", "AllowInexactAudioCopy", "0");
    // A buffer of zeros, two seconds long, goes in front of the second track's music and is
    // declared as its pause. Track by track, the drive writes the same, so nothing is lost and the
    // copy passes although the setting is off again.
    LByteBuffer second(150 * 2352);
    second.insert(second.end(), tracks[1].begin(), tracks[1].end());
    drive.InsertAudioCd({tracks[0], second}, {0, 150});
    old.InsertBlank("CD-R");
    LDiskBurnSettings{.drive = 0}.Save();
    EXPECT_FALSE(jobs.CopyDisc(old.Name()).Failed());
}

// The copy finds each pause by reading sub-channel Q. A read that fails once is tried again, as music is; a pause that
// cannot be read at all fails the copy, unless the setting allows an inexact one, which then says what it lost.
TEST_F(DiscJobsTest, AnAudioCopyReadsAPauseAgainOrSaysThatItIsLost)
{
    const std::vector<int> pauses = {0, 150};
    std::vector<LByteBuffer> tracks;
    // The noise reaches through the pause, so sound that is lost or repeated at the boundary shows
    // in the comparison.
    for (size_t i = 0; i < pauses.size(); ++i)
        tracks.push_back(NoiseBytes((size_t(pauses[i]) + 300) * 2352, uint32_t(i + 1)));
    settings.sessionAtOnce = true;
    settings.Save();
    messages.SetHidden(true);
    SimulatedDrive target("B", "CD-R");
    constexpr uint8_t kReadCd = 0xBE;
    const ScsiSense unreadable{SenseKey::MediumError, 0x11, 0x00};

    // The first READ CD of each track's opening is a search for a pause.
    drive.InsertAudioCd(tracks, pauses);
    // One failure is made good by the second try, and the copy has to match in boundaries and in
    // sound.
    drive.Fail(kReadCd, 1, unreadable, 1);
    ASSERT_FALSE(jobs.CopyDisc(target.Name()).Failed());
    EXPECT_EQ(ReadText(target.PathOf("disc.cue")), ReadText(drive.PathOf("disc.cue")));
    EXPECT_TRUE(ReadBytes(target.PathOf("disc.bin")) == ReadBytes(drive.PathOf("disc.bin")));

    drive.InsertAudioCd(tracks, pauses);
    drive.ClearFaults();
    // Three failures in a row use up the tries, so the start of the pause stays unknown.
    drive.Fail(kReadCd, 1, unreadable, 3);
    target.InsertBlank("CD-R");
    target.ClearCommands();
    LDiskBurnSettings{.drive = 0}.Save();
    const BurnErrorCode refused = jobs.CopyDisc(target.Name());
    EXPECT_TRUE(refused.Is(BurnError::DiscUnreadable));
    EXPECT_THAT(refused.first.message, HasSubstr("the pause before track 2 cannot be read"));
    EXPECT_THAT(refused.first.message, HasSubstr("AllowInexactAudioCopy"));
    EXPECT_FALSE(target.WasAskedToRecord());

    SetSetting("Settings", "AllowInexactAudioCopy", "1");
    // The fault made above is not cleared, so this copy meets it as well. With the setting on it
    // goes ahead.
    drive.InsertAudioCd(tracks, pauses);
    LDiskBurnSettings{.drive = 0}.Save();
    messages.StartTranscript();
    ASSERT_FALSE(jobs.CopyDisc(target.Name()).Failed());
    EXPECT_THAT(messages.TakeTranscript(), HasSubstr("The pause before track 2 cannot be read from the source, so "
                                                     "the copy plays it at the end of the track before."));
    // The sound is all there, once.
    EXPECT_TRUE(ReadBytes(target.PathOf("disc.bin")) == ReadBytes(drive.PathOf("disc.bin")));
}

// Whatever the drive answers to a read of sub-channel Q, the copy is exact or it is not made: a drive that refuses
// one read, as one that cannot read the sector, has not told where the pause begins.
TEST_F(DiscJobsTest, AnAudioCopyIsExactOrRefusedWhateverASubChannelReadFailsWith)
{
    const std::vector<int> pauses = {0, 150, 150};
    std::vector<LByteBuffer> tracks;
    // The extra seven sectors for each track keep the lengths apart, and the lengths decide where
    // the searches look.
    for (size_t i = 0; i < pauses.size(); ++i)
        tracks.push_back(NoiseBytes((size_t(pauses[i]) + 300 + 7 * i) * 2352, uint32_t(i + 1)));
    settings.sessionAtOnce = true;
    settings.Save();
    messages.SetHidden(true);
    SimulatedDrive target("B", "CD-R");
    constexpr uint8_t kReadCd = 0xBE;
    // Some of these senses blame the command and others the disc or the drive. The illegal
    // requests matter most, since they could be mistaken for a drive that lacks the feature.
    const ScsiSense senses[] = {{SenseKey::IllegalRequest, 0x24, 0x00},
                                {SenseKey::IllegalRequest, 0x20, 0x00},
                                {SenseKey::IllegalRequest, 0x21, 0x00},
                                {SenseKey::MediumError, 0x11, 0x00},
                                {SenseKey::HardwareError, 0x44, 0x00}};
    // Each track is read by a drive opened for it alone. Its first nine READ CDs search for the pause after it, and
    // for a later track the next nine for its own; then comes the music. So the 12th is a search in track 2 and music
    // in the others.
    const int positions[] = {1, 5, 12, 16};
    for (const ScsiSense& sense : senses) {
        // With five senses, four positions and two counts this makes 40 copies.
        for (const int nth : positions) {
            // Once is read again; three times running is lost.
            for (const int count : {1, 3}) {
                SCOPED_TRACE(FormatString("sense %02x/%02x/%02x at READ CD %d, %d times", int(sense.key), sense.asc,
                                          sense.ascq, nth, count));
                drive.InsertAudioCd(tracks, pauses);
                // Cleared before the next fault is made, so that no round meets that of another.
                drive.ClearFaults();
                drive.Fail(kReadCd, nth, sense, count);
                target.InsertBlank("CD-R");
                target.ClearCommands();
                LDiskBurnSettings{.drive = 0}.Save();
                const BurnErrorCode outcome = jobs.CopyDisc(target.Name());
                // There are only two outcomes: after one failure an exact copy, after three a
                // refusal with the target untouched.
                if (count == 1) {
                    ASSERT_FALSE(outcome.Failed()) << FormatBurnErrorLine(outcome.first);
                    EXPECT_EQ(ReadText(target.PathOf("disc.cue")), ReadText(drive.PathOf("disc.cue")));
                    EXPECT_TRUE(ReadBytes(target.PathOf("disc.bin")) == ReadBytes(drive.PathOf("disc.bin")));
                } else {
                    EXPECT_TRUE(outcome.Is(BurnError::DiscUnreadable)) << FormatBurnErrorLine(outcome.first);
                    EXPECT_FALSE(target.WasAskedToRecord());
                }
            }
        }
    }
}

// An image file can hold the data track alone, be it before the music or after it in a session of its own (CD-Extra);
// it is made, and says so.
TEST_F(DiscJobsTest, AnImageOfACdOfDataAndMusicSaysThatItLeavesTheMusicOut)
{
    const std::string data = MakeImage();
    // The music ends at sector 1,000, and the second session begins 11,400 sectors later.
    RunTool({"genisoimage", "-quiet", "-J", "-C", "0,12400", "-o", "extra.iso", "old"});
    messages.SetHidden(true);
    for (const bool dataAfterMusic : {false, true}) {
        SCOPED_TRACE(dataAfterMusic ? "CD-Extra" : "mixed mode");
        drive.InsertAudioCd({NoiseBytes(400 * 2352), NoiseBytes(300 * 2352, 2), NoiseBytes(300 * 2352, 3)});
        // Puts the data beside the music in the folder of the simulated drive. Unless it is moved
        // behind the music, it counts as the track before it.
        ASSERT_TRUE(CopyFileReplacing(dataAfterMusic ? TestPath("extra.iso") : data, drive.PathOf("disc.iso")));
        if (dataAfterMusic)
            drive.PutDataAfterMusic();
        messages.StartTranscript();
        const BurnErrorCode outcome = jobs.CreateIsoFromDisc(TestPath("saved.iso"));
        EXPECT_FALSE(outcome.Failed()) << FormatBurnErrorLine(outcome.first);
        EXPECT_THAT(ListImage(TestPath("saved.iso")), ElementsAre("/old.txt"));
        EXPECT_THAT(messages.TakeTranscript(), HasSubstr("An ISO image holds no music - the image holds the data "
                                                         "track alone; it leaves out 3 audio tracks"));
    }
    // Measures the image of the last round, the CD-Extra. Its file system uses addresses from the
    // start of the disc, so the data has to lie behind 12,400 sectors in the file, or isoinfo
    // would not find it.
    EXPECT_TRUE(ReadBytes(TestPath("saved.iso")).size() > 12400 * 2048);

    // The window shows it in place of the word of success.
    messages.SetHidden(false);
    // The same job with its window. No message of success is queued, as the list with the note
    // stands in its place.
    script.InDialog("Please Select the Drive", Confirm);
    script.InDialog("Burning Errors", [](Driver& dialog) {
        EXPECT_THAT(dialog.VisibleText(), HasSubstr("An ISO image holds no music"));
        EXPECT_THAT(dialog.Window().GetListItemText(104, 0), HasSubstr("it leaves out 3 audio tracks"));
        Confirm(dialog);
    });
    EXPECT_FALSE(jobs.CreateIsoFromDisc(TestPath("saved.iso")).Failed());
    messages.SetHidden(true);

    // A CD of data alone has nothing to leave out.
    drive.InsertImage("CD-R", data);
    messages.StartTranscript();
    EXPECT_FALSE(jobs.CreateIsoFromDisc(TestPath("saved.iso")).Failed());
    EXPECT_THAT(messages.TakeTranscript(), Not(HasSubstr("left out")));
}

// A copy of a CD of data and music would be one of its data alone, so it is not made.
TEST_F(DiscJobsTest, ACdOfDataAndMusicIsNotCopiedAsItsDataAlone)
{
    const std::string data = MakeImage();
    messages.SetHidden(true);
    const SimulatedDrive target("B", "CD-R");
    for (const bool dataAfterMusic : {false, true}) {
        SCOPED_TRACE(dataAfterMusic ? "CD-Extra" : "mixed mode");
        drive.InsertAudioCd({NoiseBytes(400 * 2352), NoiseBytes(300 * 2352, 2)});
        // The data disc would be a good image by itself, so the refusal rests on the music beside
        // it.
        ASSERT_TRUE(CopyFileReplacing(data, drive.PathOf("disc.iso")));
        if (dataAfterMusic)
            drive.PutDataAfterMusic();
        LDiskBurnSettings{.drive = 0}.Save();
        const BurnErrorCode refused = jobs.CopyDisc(target.Name());
        EXPECT_TRUE(refused.Failed());
        // The whole text is compared, including the number of tracks and the statement that
        // nothing was copied.
        EXPECT_EQ(refused.first.message, "the disc holds 2 audio tracks beside its data, and the copy would hold "
                                         "only the data, so nothing was copied");
        EXPECT_FALSE(target.WasAskedToRecord());
    }
}

TEST_F(DiscJobsTest, AFailedVideoBurnIsRetriedWithoutTheSource)
{
    compilation.SetType(VideoDvd);
    const std::string clip = MakeClip("a.mp4");
    compilation.AppendTitle(
        {.name = "a", .path = clip, .durationMs = 1000, .chapters = std::make_shared<LChapterList>()});
    // Lets the authoring succeed and the writing fail, so that there are finished files when the
    // user tries again.
    drive.Fail(SimulatedDrive::kWrite, 1, {SenseKey::MediumError, 0x0C, 0});
    script.InDialog("Burn Video DVD", Confirm);
    // The drive has been asked to write and no window is in front, so the first attempt is over.
    script.When([&] { return !drive.Commands("WRITE").empty() && !GetModalWindow(); },
                [&] {
                    // Without its source the title cannot be authored a second time. The retry can
                    // only succeed with the files made for the first attempt.
                    DeleteFile(clip);
                    drive.ClearFaults();
                    drive.InsertBlank("DVD+R");
                });
    script.AnswerMessageBox("Burn failed", "Retry");
    script.AnswerMessageBox("Burn has completed successfully", "OK");

    EXPECT_FALSE(jobs.Burn().Failed());
    // The label of the compilation, "Holiday", appears on the video disc in capitals.
    EXPECT_THAT(RunTool({"lsdvd", drive.PathOf("disc.iso")}), HasSubstr("Disc Title: HOLIDAY"));
    // The files are kept between the attempts but cleared away after the last one.
    EXPECT_THAT(LDirectoryIterator(GetTempFolder(), "video*").Names(), IsEmpty());
}

// Titles are numbered from 1 to 99: a hundredth would be played as a part of the first.
TEST_F(DiscJobsTest, NoVideoDiscTakesMoreThan99Titles)
{
    // A very short clip, since it is listed a hundred times.
    const std::string clip = MakeClip("a.mp4", {.seconds = 0.2});
    for (const auto& [type, disc] : {std::pair(VideoDvd, "DVD"), {VideoBluRay, "Blu-ray"}}) {
        compilation.Clear();
        compilation.SetType(type);
        for (int title = 1; title <= 100; ++title)
            compilation.AppendTitle(
                {.name = "a", .path = clip, .durationMs = 200, .chapters = std::make_shared<LChapterList>()});
        script.AnswerMessageBox(
            FormatString("A %s cannot have more than 99 titles. You have added 100 in the list.", disc), "OK");

        // Refused before any authoring, so there is no image either.
        EXPECT_TRUE(jobs.Burn(TestPath("out.iso")).Is(BurnError::CannotAuthor)) << disc;
        EXPECT_FALSE(FileExists(TestPath("out.iso")));
    }
}

// The used disc in the selected drive holds a few seconds of video, but the target is an image file.
TEST_F(DiscJobsTest, AVideoImageIsMeasuredAgainstAnEmptyDisc)
{
    compilation.SetType(VideoDvd);
    // States a minute for a clip that is shorter, because the estimate goes by the stated
    // duration.
    compilation.AppendTitle(
        {.name = "a", .path = MakeClip("a.mp4"), .durationMs = 60'000, .chapters = std::make_shared<LChapterList>()});
    // Eight MiB of noise, so the used disc really has that much on it.
    WriteTestFile("used/noise.bin", NoiseBytes(8 << 20));
    RunTool({"genisoimage", "-quiet", "-o", "used.iso", "used"});
    drive.InsertImage("DVD+R", TestPath("used.iso"));
    ReadTargetDisc();
    // States the starting point: measured against the loaded disc the title does not fit. If it
    // did, the burn below would show nothing.
    ASSERT_TRUE(GetDiscFigures().overCapacity);
    script.AnswerMessageBox("successfully created the ISO image file", "OK");

    EXPECT_FALSE(jobs.Burn(TestPath("out.iso")).Failed());
    EXPECT_THAT(RunTool({"lsdvd", "out.iso"}), HasSubstr("Title: 01"));
    // The folder with the authored files is remembered in a setting and lies within the temporary
    // folder.
    const std::string authored = kVobFolderSetting.Get();
    EXPECT_EQ(GetFileName(authored), "VIDEO_TS");
    EXPECT_TRUE(authored.starts_with(GetTempFolder() + "/video"));
    EXPECT_FALSE(drive.WasAskedToRecord());
    // Writing an image does not change the drive that the user had selected.
    EXPECT_EQ(settings.drive, 0);
}

// Not trying again leaves the user with the reason, not with a burn that he seems to have cancelled himself.
TEST_F(DiscJobsTest, AVideoBurnThatIsNotTriedAgainTellsWhyItFailed)
{
    compilation.SetType(VideoDvd);
    compilation.AppendTitle(
        {.name = "a", .path = MakeClip("a.mp4"), .durationMs = 1000, .chapters = std::make_shared<LChapterList>()});
    // A blank of 100 sectors holds 204,800 bytes, too few for the DVD.
    drive.InsertBlank("DVD-R", 100);
    script.InDialog("Burn Video DVD", Confirm);
    // Cancel here means no further attempt. The list of errors then gives the reason, and the
    // outcome stays DiscTooSmall and does not turn into Cancelled.
    script.AnswerMessageBox("Burn failed", "Cancel");
    script.InDialog("Burning Errors", Confirm);

    EXPECT_TRUE(jobs.Burn().Is(BurnError::DiscTooSmall));
    EXPECT_FALSE(drive.WasAskedToRecord());
}

TEST_F(DiscJobsTest, SavesTheBootImageOfADiscAndErasesItAfterAsking)
{
    const LByteBuffer boot = NoiseBytes(2048);
    WriteTestFile("files/boot.bin", boot);
    RunTool({"genisoimage", "-quiet", "-b", "boot.bin", "-no-emul-boot", "-o", "boot.iso", "files"});
    drive.InsertImage("CD-RW", TestPath("boot.iso"));
    script.InDialog("Please Select the Drive", Confirm);
    script.AnswerFilePanel({TestPath("saved.img")});
    script.AnswerMessageBox("successfully created", "OK");
    EXPECT_FALSE(jobs.CreateBootSectorFile().Failed());
    // The saved file is the same as the one that was put on the disc, with nothing before or
    // behind it.
    EXPECT_EQ(ReadBytes(TestPath("saved.img")), boot);

    script.AnswerMessageBox("will now quick erase", "Cancel");
    EXPECT_TRUE(jobs.EraseDisc().Is(BurnError::Cancelled));
    // Declining must leave the disc as it is. The same question is then answered the other way.
    EXPECT_FALSE(drive.WasAskedToRecord());
    script.AnswerMessageBox("will now quick erase", "Erase");
    EXPECT_FALSE(jobs.EraseDisc().Failed());
    // The content is gone, and the tray has opened to show that the job is done.
    EXPECT_FALSE(FileExists(drive.PathOf("disc.iso")));
    EXPECT_TRUE(drive.IsTrayOpen());

    // A written DVD-RAM can be used again only by erasing it.
    drive.InsertImage("DVD-RAM", TestPath("boot.iso"));
    script.AnswerMessageBox("will now quick erase", "Erase");
    EXPECT_FALSE(jobs.EraseDisc().Failed());
}

// A drive that goes away names the step that it went in, and whether its disc was written to.
TEST_F(DiscJobsTest, ADriveThatGoesAwaySaysWhenAndWhatBecomesOfItsDisc)
{
    constexpr std::string_view kMayBeUnusable = "; the disc in it may be unusable";
    constexpr std::string_view kNotWritten = "; its disc was not written to";
    // Each case sets up the disc, chooses the command at which the drive disappears, runs the job
    // and returns its outcome. The two texts are what the message has to say about the step and
    // about the disc.
    const struct {
        std::string_view job;
        std::function<BurnErrorCode()> arrange; // and runs the job
        std::string_view step;
        std::string_view disc;
    } cases[] = {
        {"checking a data disc",
         [&] {
             drive.Vanish(0x46, 1);
             return jobs.Burn();
         },
         "during \"Checking drive and media\"", kNotWritten},
        {"writing a data disc",
         [&] {
             drive.Vanish(SimulatedDrive::kWrite, 3);
             return jobs.Burn();
         },
         "during \"Writing Data to Disc\", at ", kMayBeUnusable},
        {"finalizing a data disc",
         [&] {
             drive.Vanish(0x5B, 1);
             return jobs.Burn();
         },
         "during \"Finalizing this disc\", at ", kMayBeUnusable},
        {"saving an image",
         [&] {
             drive.InsertImage("DVD-ROM", MakeImage());
             drive.Vanish(SimulatedDrive::kRead, 4); // after the three of its file system
             return jobs.CreateIsoFromDisc(TestPath("saved.iso"));
         },
         "during \"Saving ISO Image\", at 0 %", kNotWritten}, // the image is one read
        {"erasing",
         [&] {
             drive.InsertImage("CD-RW", MakeImage());
             drive.Vanish(0xA1, 1);
             // Looks at the disc beforehand, so that the job gets past the details and the drive
             // disappears during the erasing. The next case leaves this out and fails in the look
             // itself.
             ReadTargetDisc();
             return jobs.EraseDisc(true);
         },
         "during \"Erasing Disc\"", kMayBeUnusable},
        {"erasing, in the first look at the disc",
         [&] {
             drive.InsertImage("CD-RW", MakeImage());
             drive.Vanish(0x46, 1); // GET CONFIGURATION
             return jobs.EraseDisc(true);
         },
         "during \"Getting Disc details\"", kNotWritten},
        {"reading an audio CD to copy",
         [&] {
             drive.InsertAudioCd({NoiseBytes(400 * 2352), NoiseBytes(300 * 2352, 2)});
             // The first nine of these reads search for the pause, so the fourteenth belongs to
             // the music of track 1.
             drive.Vanish(0xBE, 14);
             const SimulatedDrive target("B", "CD-R");
             return jobs.CopyDisc(target.Name());
         },
         "while track 1 was read from the source", kNotWritten},
        {"writing an audio CD",
         [&] {
             // Changes the type of the shared compilation, so this case has to stay the last:
             // those above burn the data file added below.
             compilation.SetType(AudioCd);
             AddTrack("a.wav", "One", {}, "sine=d=5");
             drive.InsertBlank("CD-R");
             drive.Vanish(SimulatedDrive::kWrite, 2);
             return jobs.Burn();
         },
         "during \"Burning Track 1\", at ", kMayBeUnusable},
    };
    AddFile("a.txt");
    messages.SetHidden(true);
    for (const auto& fault : cases) {
        SCOPED_TRACE(fault.job);
        // Puts in the blank that the burning cases use. The others replace it with a disc of their
        // own.
        drive.InsertBlank("DVD+R");
        drive.ClearFaults();
        messages.StartTranscript();
        const BurnErrorCode outcome = fault.arrange();
        EXPECT_TRUE(outcome.Is(BurnError::DriveGone)) << FormatBurnErrorLine(outcome.first);
        const std::string transcript = messages.TakeTranscript();
        EXPECT_THAT(transcript,
                    HasSubstr("The drive is no longer available - it went away " + std::string(fault.step)));
        EXPECT_THAT(transcript, HasSubstr(fault.disc));
    }
    // An image that was cut short by the missing drive must not be left for the user to find.
    EXPECT_FALSE(FileExists(TestPath("saved.iso")));
}

// What a burn shortens, what a drive refuses and what becomes of a job whose drive goes away is said as it happened,
// in the user's terms.
TEST_F(DiscJobsTest, WhatABurnShortensOrADriveRefusesIsSaidAsItIs)
{
    SimulatedDrive target("B", "CD-R");
    const ScsiSense hardwareFault{SenseKey::HardwareError, 0x44, 0x00};
    // Builds an audio CD from one short file. Each row gets a title and a performer of the given
    // length, in letters that change from row to row. The disc is looked at last, once the blank
    // is in.
    const auto audioCd = [&](size_t tracks, size_t textLength, int capacity) {
        compilation.SetType(AudioCd);
        RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", "-ac", "2", "a.wav"});
        for (size_t i = 0; i < tracks; ++i) {
            AddTrack("a.wav", FormatString("Song %d", int(i) + 1), {}, "");
            TrackItem item = compilation.Tracks().back();
            item.track.title = std::string(textLength, char('a' + i % 26));
            item.track.performer = std::string(textLength, char('A' + i % 26));
            compilation.ReplaceTrack(i, item);
        }
        settings.sessionAtOnce = true;
        settings.Save();
        drive.InsertBlank("CD-R", capacity);
        ReadTargetDisc();
    };
    // The first `count` READ TOCs of each opening of the drive fail; 0 for all of them.
    const auto burnWithFailingAtip = [&](int count, bool withCdText) {
        audioCd(1, 10, 0);
        // Set after the helper has looked at the disc, so the fault meets the burn and not the
        // preparation.
        drive.Fail(0x43, 1, {SenseKey::MediumError, 0x02, 0x00}, count);
        const BurnErrorCode outcome = jobs.Burn();
        EXPECT_EQ(FileExists(drive.PathOf("disc.cdt")), withCdText);
        return outcome;
    };
    // Its volume reaches past sector 256, which its fourth READ asks for.
    const auto imageOfAMegabyte = [&] {
        // A million bytes fill 489 sectors of 2,048, so the volume is long enough to reach sector
        // 256.
        WriteTestFile("big/big.bin", AsText(NoiseBytes(1'000'000)));
        RunTool({"genisoimage", "-quiet", "-J", "-V", "Big", "-o", "big.iso", "big"});
        return TestPath("big.iso");
    };
    const ScsiSense readError{SenseKey::MediumError, 0x11, 0x00};
    const struct {
        std::string_view what;
        std::function<BurnErrorCode()> arrange; // and runs the job
        bool fails;
        std::string_view said;
        std::string_view unsaid = {};
    } cases[] = {
        {"CD-TEXT that does not fit",
         [&] {
             // Titles and performers come to 99 * 320 = 31,680 characters, more than the lead-in
             // can hold.
             audioCd(99, 160, 0);
             return jobs.Burn();
         },
         false, "The CD-TEXT is shortened to fit in the lead-in - each title and name has at most "},
        {"tracks longer than the disc by less than a second",
         [&] {
             // The single second of sound is filled up to the shortest track, four seconds or 300
             // sectors. The disc has 299, which is 299 / 75 = 3.986 seconds.
             audioCd(1, 0, 299);
             return jobs.Burn();
         },
         true, "The tracks, 0:00:04.000, are longer than a CD holds (0:00:03.986), so nothing was written."},
        {"a drive that does not overburn",
         [&] {
             audioCd(1, 0, 299);
             settings.overburn = true;
             settings.Save();
             // Overburn lets the job go on, but the drive turns down the cue sheet. The message
             // has to speak of the capacity and not of the way of writing.
             drive.Fail(0x5D, 1, {SenseKey::IllegalRequest, 0x21, 0x00});
             return jobs.Burn();
         },
         true, "the drive does not write past the capacity that the disc states: 300 sectors are needed",
         "The drive does not support the chosen way of writing"},
        {"a copy with Overburn on",
         [&] {
             drive.InsertAudioCd({NoiseBytes(400 * 2352)});
             // One sector too few for the source's 400. It holds 399 / 75 = 5.320 seconds, the
             // figure in the message.
             target.InsertBlank("CD-R", 399);
             settings.overburn = settings.sessionAtOnce = true;
             settings.Save();
             return jobs.CopyDisc(target.Name());
         },
         false, "are longer than a CD holds (0:00:05.320); Overburn is on, so the disc is burned all the same."},
        {"a data copy with Overburn on",
         [&] {
             drive.InsertImage("CD-R", MakeImage());
             ReadTargetDisc();
             // Uses the size found by the look just before, less one sector. At 2 KB to the
             // sector, 183 sectors are the 366KB in the message and 182 the 364KB.
             target.InsertBlank("CD-R", int(disc.space.used) - 1);
             settings.overburn = true;
             settings.Save();
             return jobs.CopyDisc(target.Name());
         },
         false,
         "The data, 366KB, is more than a CD holds (364KB); Overburn is on, so the disc is burned all the same."},
        {"a failing READ TOC of the ATIP", [&] { return burnWithFailingAtip(1, true); }, false, "", "CD-TEXT"},
        {"a READ TOC of the ATIP that fails at each try of the drive's look at the disc",
         [&] { return burnWithFailingAtip(3, true); }, false, "", "CD-TEXT"},
        {"a READ TOC of the ATIP that always fails", [&] { return burnWithFailingAtip(0, false); }, false,
         "The disc has no CD-TEXT - the drive did not tell where the lead-in of its disc begins: READ TOC/PMA/ATIP "
         "failed\nSense Data: 03 02 00"},
        {"a copy of a CD-ROM whose first READs fail",
         [&] {
             drive.InsertImage("CD-ROM", MakeImage());
             // Three failures in a row are more than the repeated reads can make good, so the file
             // system stays unknown.
             drive.Fail(SimulatedDrive::kRead, 1, {SenseKey::MediumError, 0x11, 0x00}, 3);
             target.InsertBlank("CD-R");
             return jobs.CopyDisc(target.Name());
         },
         true, "The disc cannot be read - its file system cannot be read", "disc.iso"},
        {"an image of a CD-ROM whose sector 256 cannot be read",
         [&] {
             drive.InsertImage("CD-ROM", imageOfAMegabyte());
             drive.Fail(SimulatedDrive::kRead, 4, readError, 3);
             return jobs.CreateIsoFromDisc(TestPath("saved.iso"));
         },
         true, "The disc cannot be read - near sector 256\nSense Data: 03 11 00", "file system"},
        {"a copy of a CD-ROM whose sector 256 cannot be read",
         [&] {
             drive.InsertImage("CD-ROM", imageOfAMegabyte());
             drive.Fail(SimulatedDrive::kRead, 4, readError, 3);
             target.InsertBlank("CD-R");
             return jobs.CopyDisc(target.Name());
         },
         true, "The disc cannot be read - near sector 256\nSense Data: 03 11 00", "file system"},
        {"a copy of a CD-ROM whose volume states more than the disc holds",
         [&] {
             // Keeps 300 sectors of an image whose volume states more than 489. A copy of it would
             // be incomplete, so the target must not be asked to record.
             WriteTestFile("cut.iso", ReadText(imageOfAMegabyte()).substr(0, 300 * 2048));
             drive.InsertImage("CD-ROM", TestPath("cut.iso"));
             target.InsertBlank("CD-R");
             target.ClearCommands();
             const BurnErrorCode outcome = jobs.CopyDisc(target.Name());
             EXPECT_FALSE(target.WasAskedToRecord());
             return outcome;
         },
         true, "The disc cannot be read - its file system states ", "disc.iso"},
        {"an image of a disc whose drive reports a fault at once",
         [&] {
             drive.InsertImage("DVD-ROM", MakeImage());
             drive.Fail(0x00, 1, hardwareFault);
             return jobs.CreateIsoFromDisc(TestPath("saved.iso"));
         },
         true, "TEST UNIT READY failed: the drive reports a fault of its own", "There is no disc"},
        {"an image of a disc whose drive reports a fault in its second query",
         [&] {
             drive.InsertImage("DVD-ROM", MakeImage());
             drive.Fail(0x46, 1, hardwareFault);
             return jobs.CreateIsoFromDisc(TestPath("saved.iso"));
         },
         true, "GET CONFIGURATION failed: the drive reports a fault of its own", "There is no disc"},
        {"a drive unplugged while a WRITE is under way",
         [&] {
             compilation.SetType(DataDvdIso);
             AddFile("a.txt");
             drive.InsertBlank("DVD+R");
             // The drive is lost with the command still under way, so the first sign is a failed
             // write. The message has to name the missing drive and not an error in writing.
             drive.Drop(SimulatedDrive::kWrite, 1);
             return jobs.Burn();
         },
         true,
         "The drive is no longer available - it went away during \"Writing Data to Disc\", at 0 %; the disc in it "
         "may be unusable",
         "Error Writing to Disc"},
        // The kernel fails the commands that come while it removes the device, as it failed the one under way.
        {"a drive unplugged while a WRITE is under way, whose host fails the next commands too",
         [&] {
             compilation.SetType(DataDvdIso);
             AddFile("a.txt");
             drive.InsertBlank("DVD+R");
             drive.Drop(SimulatedDrive::kWrite, 1, 3);
             return jobs.Burn();
         },
         true,
         "The drive is no longer available - it went away during \"Writing Data to Disc\", at 0 %; the disc in it "
         "may be unusable",
         "Error Writing to Disc"},
        {"a disc taken out after its drive began to write it",
         [&] {
             compilation.SetType(DataDvdIso);
             AddFile("a.txt");
             drive.InsertBlank("DVD+R");
             // The drive is still there and reports that its disc is not, so the message speaks of
             // the disc going away.
             drive.Fail(SimulatedDrive::kWrite, 1, {SenseKey::NotReady, 0x3A, 0x00});
             return jobs.Burn();
         },
         true,
         "There is no disc in the drive - it went away during \"Writing Data to Disc\", at 0 %; the disc may be "
         "unusable"},
        {"a BD-R in a drive that refuses GET CONFIGURATION once",
         [&] {
             compilation.SetType(DataBluRayIso);
             AddFile("a.txt");
             drive.InsertBlank("BD-R");
             // Refused only once. The job has to ask again and not take the disc for a CD because
             // of a single refusal.
             drive.Fail(0x46, 1, {SenseKey::IllegalRequest, 0x24, 0x00}, 1);
             return jobs.Burn();
         },
         false, "", "CD-R"},
        {"an image of a disc whose drive goes away at once",
         [&] {
             drive.InsertImage("DVD-ROM", MakeImage());
             drive.Vanish(0x46, 1);
             return jobs.CreateIsoFromDisc(TestPath("saved.iso"));
         },
         true,
         "The drive is no longer available - it went away during \"Getting track information\"; its disc was not "
         "written to"},
    };
    messages.SetHidden(true);
    for (const auto& trial : cases) {
        SCOPED_TRACE(trial.what);
        compilation.Clear();
        // The faults and the settings of one case must not reach the next. The type of the
        // compilation does carry over, so cases that burn set it themselves.
        drive.ClearFaults();
        settings.drive = 0; // a copy makes its target the drive of later jobs
        settings.overburn = false;
        settings.Save();
        messages.StartTranscript();
        const BurnErrorCode outcome = trial.arrange();
        EXPECT_EQ(outcome.Failed(), trial.fails) << FormatBurnErrorLine(outcome.first);
        const std::string transcript = messages.TakeTranscript();
        // An empty text is found in any transcript, so for cases without a message this line
        // demands nothing.
        EXPECT_THAT(transcript, HasSubstr(trial.said));
        // The empty default has to be skipped: since an empty text is always found, the check
        // below would fail for it.
        if (!trial.unsaid.empty()) {
            EXPECT_THAT(transcript, Not(HasSubstr(trial.unsaid)));
        }
    }
}

// The estimate of a data disc cannot know every sector of its file system. An overburn that only the burn finds is
// told as one that the estimate found.
TEST_F(DiscJobsTest, AnOverburnIsToldWhereverItIsFound)
{
    compilation.SetType(DataCdIso);
    AddFile("noise.bin", AsText(NoiseBytes(600'000)));
    settings.overburn = true;
    settings.Save();
    messages.SetHidden(true);
    int capacity = 400;
    // Shrinks the disc one sector at a time until the estimate says that the data no longer fits.
    do {
        drive.InsertBlank("CD-R", --capacity);
        ReadTargetDisc();
    } while (GetDiscFigures().fraction <= 1);
    // One sector more gives the smallest disc on which the estimate still sees no problem. The
    // burn itself needs a little more and finds the excess on its own.
    drive.InsertBlank("CD-R", ++capacity);
    ReadTargetDisc();
    messages.StartTranscript();
    ASSERT_FALSE(jobs.Burn().Failed());
    const std::string transcript = messages.TakeTranscript();
    EXPECT_THAT(transcript, HasSubstr("is more than a CD holds ("));
    EXPECT_THAT(transcript, HasSubstr("Overburn is on, so the disc is burned all the same."));
    // Although two places could report it, the user is told once.
    EXPECT_EQ(transcript.find("Overburn"), transcript.rfind("Overburn"));
}

// What cannot be made as it was asked for is refused before anything is written, and named.
TEST_F(DiscJobsTest, WhatCannotBeMadeAsAskedIsRefusedBeforeAnythingIsWritten)
{
    WriteTestFile("noise.bin", NoiseBytes(1 << 20));
    WriteTestFile("tracks.cue", "FILE \"tracks.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    const struct {
        std::string_view what;
        std::function<BurnErrorCode()> arrange; // and runs the job
        std::string_view said;
    } cases[] = {
        {"an image of a BD-RE whose file system cannot be read",
         [&] {
             drive.InsertImage("BD-RE", MakeImage());
             // The first three are those of the drive's own look at the disc. A READ that fails is tried again, so
             // the rest fail for good.
             drive.Fail(SimulatedDrive::kRead, 4, {SenseKey::MediumError, 0x11, 0x00});
             return jobs.CreateIsoFromDisc(TestPath("saved.iso"));
         },
         "its file system cannot be read"},
        {"a drive gone on a command that a burn can do without",
         [&] {
             AddFile("a.txt");
             // The burn could go on if this command were merely refused. A missing drive is
             // different and has to end the job, even on such a command.
             drive.Vanish(0xAC, 1); // GET PERFORMANCE
             return jobs.Burn();
         },
         "; its disc was not written to"},
        {"a cue sheet written as an image", [&] { return jobs.BurnIsoImage(TestPath("tracks.cue")); },
         "tracks.cue: it holds neither an ISO 9660 nor a UDF file system"},
        {"noise written as an image", [&] { return jobs.BurnIsoImage(TestPath("noise.bin")); },
         "noise.bin: it holds neither an ISO 9660 nor a UDF file system"},
        {"a file whose size is known only once it is read",
         [&] {
             compilation.SetType(DataCdIso);
             // The node states no bytes, and the file system says the same of this file although
             // reading it gives some. Its size would be known too late to plan the disc.
             compilation.AddNode(compilation.Root(), std::make_unique<LFileSystemNode>("/proc/self/maps", false, 0, 0));
             drive.InsertBlank("CD-R");
             return jobs.Burn();
         },
         "/proc/self/maps: It states no size"},
        {"a file of the system's that states a page whatever it gives",
         [&] {
             compilation.SetType(DataCdIso);
             // Here the file system states a full page while reading gives a few characters, so
             // the stated size cannot be relied on either.
             compilation.AddNode(compilation.Root(),
                                 std::make_unique<LFileSystemNode>("/sys/devices/system/cpu/online", false, 0, 0));
             drive.InsertBlank("CD-R");
             return jobs.Burn();
         },
         "/sys/devices/system/cpu/online: It states no size"},
    };
    messages.SetHidden(true);
    for (const auto& trial : cases) {
        SCOPED_TRACE(trial.what);
        compilation.Clear();
        // A blank disc and an empty list of commands for each case, so the last check speaks of
        // this case alone.
        drive.InsertBlank("DVD+R");
        drive.ClearFaults();
        drive.ClearCommands();
        messages.StartTranscript();
        const BurnErrorCode outcome = trial.arrange();
        EXPECT_TRUE(outcome.Failed());
        EXPECT_THAT(messages.TakeTranscript(), HasSubstr(trial.said));
        EXPECT_FALSE(drive.WasAskedToRecord());
    }
    // Where the size of the file system is unknown, the job must not fall back on saving the whole
    // BD-RE, which would take many gigabytes. No file at all counts as 0 and passes.
    EXPECT_LT(GetFileSize(TestPath("saved.iso")).value_or(0), uint64_t{100} << 20);
}

} // namespace
} // namespace tolvane::test
