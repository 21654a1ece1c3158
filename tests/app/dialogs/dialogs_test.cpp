/*
 * Works the settings dialogs as a user would and checks what they refuse, what they return and
 * what they save. Each test first queues a handler under the dialog's title and then calls the
 * function that runs the dialog, since the handler has to be in place when the window opens. A
 * handler types, clicks and ends with OK or Cancel, and a refused OK leaves the same dialog open
 * for the next attempt. Most results are read back from the stored settings, so tests set the
 * values they start from beforehand.
 */
#include "app/app_settings.h"
#include "app/dialogs/cd_text_dialog.h"
#include "app/dialogs/mp3_options_dialog.h"
#include "app/dialogs/new_disc_dialog.h"
#include "app/dialogs/normalize_level_dialog.h"
#include "app/dialogs/options_dialog.h"
#include "app/dialogs/raw_audio_dialog.h"
#include "app/dialogs/select_drive_dialog.h"
#include "app/dialogs/volume_label.h"
#include "audio/effects/sound_tasks.h"
#include "audio/readers/raw_reader.h"
#include "base/settings.h"
#include "burn/device/burner_list.h"
#include "tests/gui/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"

#include <QApplication>
#include <QWidget>
#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::HasSubstr;

// Presses OK, and expects the dialog to stay with a bubble tip.
void ExpectRefusal(Driver& dialog, const std::string& reason)
{
    dialog.Click(kCommandOk);
    EXPECT_THAT(dialog.Window().GetBubbleTipText(), HasSubstr(reason));
}

TEST(Dialogs, VolumeLabelIsMeasuredInBytesAfterTrimming)
{
    std::string label = "Old";
    Script script;
    script.InDialog("Edit Disc Volume Label", [](Driver& dialog) {
        // Nine umlauts look short but take 18 bytes in UTF-8, which is what the limit is held
        // against.
        for (const auto& [text, reason] :
             {std::pair{"   ", "must not be empty"}, {"äöüäöüäöü", "not be longer"}, {"50%", "not allowed"}}) {
            dialog.Window().SetItemText(104, text);
            ExpectRefusal(dialog, reason);
        }
        // Seven umlauts of two bytes and one x make 15 bytes, so this text passes where nine
        // umlauts did not.
        dialog.Window().SetItemText(104, "  äöüäöüäx ");
        dialog.Click(kCommandOk);
    });
    EXPECT_TRUE(RunVolumeLabelDialog(nullptr, label));
    EXPECT_EQ(label, " äöüäöüäx");
}

TEST(Dialogs, NewDiscFollowsTheTypeAndStoresTheChoice)
{
    constexpr int kName = 111;
    kDiscTypeSetting.Set(CompilationType::DataCdUdf);
    Script script;
    script.InDialog("Select a New Disc", [=](Driver& dialog) {
        EXPECT_TRUE(dialog.Window().IsChecked(106));
        // The suggested name belongs to the type: it is "CDData" here and becomes "DVDMP3" once
        // another type is clicked, as long as the user has typed nothing.
        EXPECT_EQ(dialog.Window().GetItemText(kName), "CDData");
        dialog.Click(103, {8, 10});
        EXPECT_FALSE(dialog.Window().IsControlEnabled(kName));
        dialog.Click(105, {8, 10});
        EXPECT_EQ(dialog.Window().GetItemText(kName), "DVDMP3");
        dialog.Type(kName, " ");
        ExpectRefusal(dialog, "must not be empty");
        // The space at the end is dropped before the label is saved, as the check after the dialog
        // shows.
        dialog.Type(kName, "Car ");
        dialog.Click(113, {8, 10});
        dialog.Click(kCommandOk);
    });
    EXPECT_TRUE(RunNewDiscDialog(nullptr, true));
    EXPECT_EQ(kDiscTypeSetting.Get(), CompilationType::Mp3Dvd);
    EXPECT_EQ(LoadSavedDiscLabel(CompilationType::Mp3Dvd), "Car");
    EXPECT_FALSE(kShowNewDiscDialogSetting.Get());
}

// Global coordinates make a child button comparable with the bubble, which is a top-level window
// of its own.
QRect ScreenRectOf(const QWidget* widget)
{
    return {widget->mapToGlobal(QPoint()), widget->size()};
}

TEST(Dialogs, NewDiscPointsAtATooLongNameWithoutHidingItsButtons)
{
    kDiscTypeSetting.Set(CompilationType::DataCdIso);
    Script script;
    script.InDialog("Select a New Disc", [](Driver& dialog) {
        dialog.Type(111, "A_NAME_FAR_TOO_LONG");
        ExpectRefusal(dialog, "not be longer");
        const QString shown = QString::fromStdString(dialog.Window().GetBubbleTipText());
        const QWidgetList windows = QApplication::topLevelWidgets();
        // The bubble is recognised by its accessible name, which equals the tip's text. Hidden
        // windows are passed over.
        const auto bubble = std::find_if(windows.begin(), windows.end(), [&](const QWidget* window) {
            return window->isVisible() && window->accessibleName() == shown;
        });
        ASSERT_NE(bubble, windows.end());
        for (const int button : {kCommandOk, kCommandCancel})
            EXPECT_FALSE(ScreenRectOf(*bubble).intersects(ScreenRectOf(dialog.Find(button)))) << button;
        dialog.Click(kCommandCancel);
    });
    EXPECT_FALSE(RunNewDiscDialog(nullptr, false));
}

TEST(Dialogs, OptionsNeedAFolderThatExists)
{
    const std::string folder = TestPath("temp");
    // The handler does not touch the level, yet OK is expected to save 80 in place of this 85.
    kNormalizeLevelSetting.Set(85);
    Script script;
    script.InDialog("Tolvane Settings", [&](Driver& dialog) {
        dialog.Click(107, {8, 10});
        dialog.Click(123, {8, 10});
        dialog.Type(104, folder);
        ExpectRefusal(dialog, "does not exist");
        // A refused OK must not have saved the choices made so far, so the old value still stands
        // here.
        EXPECT_TRUE(LDiskBurnSettings::LoadDefault().loadEject);
        CreateFolderRecursive(folder);
        dialog.Click(kCommandOk);
    });
    EXPECT_TRUE(RunOptionsDialog(nullptr));
    EXPECT_EQ(GetTempFolder(), folder);
    // Accepting the folder leaves nothing behind in it.
    EXPECT_THAT(ListTree(folder), testing::IsEmpty());
    EXPECT_EQ(kNormalizeLevelSetting.Get(), 80);
    EXPECT_FALSE(kUseModifiedDateSetting.Get());
    EXPECT_FALSE(LDiskBurnSettings::LoadDefault().loadEject);
}

TEST(Dialogs, CdTextReachesTheTracksOnlyOnOk)
{
    constexpr int kTracks = 120;
    Compilation compilation;
    compilation.InsertTrack(0, {.name = "a", .track = {.path = "/music/a.wav"}});
    compilation.InsertTrack(1, {.name = "b", .durationMs = 61'000, .track = {.path = "/music/b.wav"}});
    Messages messages;
    LDiskBurnSettings settings;
    Script script;
    // Queues one editing session. It is used twice, so that the same typing is seen to be dropped
    // by Cancel and kept by OK.
    const auto editAndPress = [&](int button) {
        script.InDialog("CD-TEXT Details", [=](Driver& dialog) {
            dialog.Type(114, " Live ");
            dialog.Window().SelectListRow(kTracks, 1);
            // The 61,000 ms of the second track are shown as one minute and one second.
            EXPECT_THAT(dialog.VisibleText(), HasSubstr("0:01:01"));
            dialog.Window().EditListSelectedRow(kTracks, 1);
            dialog.Type(" Second one ");
            // The open cell has to be taken over by OK itself, or the title just typed would be
            // lost.
            dialog.Click(button); // while the cell is still being edited
        });
    };
    editAndPress(kCommandCancel);
    EXPECT_FALSE(EditCdText(messages, compilation, settings));
    EXPECT_EQ(compilation.Tracks()[1].track.title, "");

    editAndPress(kCommandOk);
    script.AnswerMessageBox("Please enable Session At Once", "OK", true);
    EXPECT_TRUE(EditCdText(messages, compilation, settings));
    EXPECT_EQ(compilation.RowName(0), "a");
    // A track's title also becomes its row's name, without the spaces around it. The first row got
    // no title and keeps "a".
    EXPECT_EQ(compilation.RowName(1), "Second one");
    EXPECT_EQ(compilation.Tracks()[1].track.title, "Second one");
    EXPECT_EQ(kAlbumTitleSetting.Get(), "Live");
    EXPECT_TRUE(LDiskBurnSettings::LoadDefault().sessionAtOnce);
}

TEST(Dialogs, Mp3OptionsRefuseImpossibleRanges)
{
    Mp3EncoderSettings settings;
    Script script;
    script.InDialog("MP3 Encoder Options", [](Driver& dialog) {
        const auto setRange = [&](std::string_view minimum, std::string_view maximum) {
            dialog.Window().SelectPullDownByText(109, minimum);
            dialog.Window().SelectPullDownByText(111, maximum);
            dialog.Window().SendCommandToSelf(109);
        };
        dialog.Click(107, {8, 10});
        // From 24 to 192 is refused as too wide, while 16 to 64 further down is accepted.
        setRange("24", "192");
        ExpectRefusal(dialog, "too far apart");
        setRange("128", "64");
        ExpectRefusal(dialog, "cannot be smaller");
        setRange("16", "64");
        dialog.Click(kCommandOk);
    });
    EXPECT_TRUE(RunMp3EncoderOptionsDialog(settings, nullptr));
    // Mono is expected although the handler picks no channel mode. The fields not named here have
    // to hold their defaults.
    const Mp3EncoderSettings expected{
        .constantBitRate = false, .vbrMinBitRate = 16, .vbrMaxBitRate = 64, .channelMode = Mp3ChannelMode::Mono};
    EXPECT_EQ(ReadMp3EncoderSettings(), expected);

    // The second run starts from the values just saved, and the click on 119 is expected to bring
    // back the defaults.
    script.InDialog("MP3 Encoder Options", [](Driver& dialog) {
        dialog.Click(119);
        dialog.Click(kCommandOk);
    });
    EXPECT_TRUE(RunMp3EncoderOptionsDialog(settings, nullptr));
    EXPECT_EQ(ReadMp3EncoderSettings(), Mp3EncoderSettings());
}

// From an older or a hand-edited file: what the lists do not hold is shown, and saved, as the default.
TEST(Dialogs, Mp3OptionsKeepTheDefaultsOfWhatTheListsDoNotHold)
{
    SetSettings("MP3Encoder", {{"CBRBitRate", "100"},
                               {"VBRMinBitRate", "20"},
                               {"VBRMaxBitRate", "999"},
                               {"VBRQuality", "12"},
                               {"ChannelMode", "9"},
                               {"Lowpass", "5"}});
    Mp3EncoderSettings settings = ReadMp3EncoderSettings();
    Script script;
    script.InDialog("MP3 Encoder Options", [](Driver& dialog) {
        EXPECT_EQ(dialog.Window().GetPullDownSelectedText(104), "224");
        EXPECT_EQ(dialog.Window().GetPullDownSelectedText(116), "Auto");
        dialog.Click(kCommandOk);
    });
    EXPECT_TRUE(RunMp3EncoderOptionsDialog(settings, nullptr));
    // Only the lowpass of 5 survives. The five other values written above come back as defaults.
    EXPECT_EQ(ReadMp3EncoderSettings(), Mp3EncoderSettings{.lowpass = 5});
}

TEST(Dialogs, TypedNumbersStayInRange)
{
    Script script;
    script.InDialog("Normalization Level", [](Driver& dialog) {
        // Without the minus sign and the letter this reads 250, which ends up as 100.
        dialog.Type(102, "-2x50");
        dialog.Click(kCommandOk);
    });
    // Starting from 40 shows that the 100 comes from the dialog.
    kNormalizeLevelSetting.Set(40);
    EXPECT_TRUE(RunNormalizeLevelDialog(nullptr));
    EXPECT_EQ(kNormalizeLevelSetting.Get(), 100);

    script.InDialog("VOX", [](Driver& dialog) {
        // One below the lower bound, so the bound itself is tested.
        dialog.Type(105, "5999");
        ExpectRefusal(dialog, "between 6000 and 196000");
        dialog.Type(105, "12000");
        dialog.Click(kCommandOk);
    });
    EXPECT_TRUE(RunRawAudioOptionsDialog(nullptr, kVoxAudioSection));
    EXPECT_EQ(ReadRawAudioOptions(kVoxAudioSection).sampleRate, 12000);
    EXPECT_EQ(ReadRawAudioOptions(kVoxAudioSection).codec, RawCodec::DialogicAdpcm);
}

TEST(Dialogs, TheDrivePickerKeepsItsDriveWhenAReaderIsLeftOut)
{
    // The drives are numbered from 0 in the order of their creation, so B is 1. The reader is
    // missing from the picker, which puts B first there, yet the number saved at the end still has
    // to be 1 and not its place in the list.
    SimulatedDrive reader("A");
    reader.LimitWriting("");
    const SimulatedDrive chosen("B");
    const SimulatedDrive other("C");
    // Emptied once the drives exist, so that no list from an earlier test is used.
    GetBurnerList() = {};
    LDiskBurnSettings{.drive = 1}.Save();

    Messages messages;
    Script script;
    script.InDialog("Please Select the Drive", [](Driver& dialog) {
        EXPECT_EQ(dialog.Window().GetPullDownCount(103), 2);
        EXPECT_EQ(dialog.Window().GetPullDownSelectedText(103), "SIM B");
        dialog.Click(kCommandOk);
    });
    EXPECT_TRUE(RunSelectDriveDialog(messages));
    EXPECT_EQ(LDiskBurnSettings::LoadDefault().drive, 1);
}

} // namespace
} // namespace tolvane::test
