/*
 * Opens the settings pages of the video encoders, works their controls by number and checks the
 * texts shown, the LVideoOutputSettings record and the stored keys. RunPage queues the action and
 * then opens the page that belongs to the record's container type; it gives true for an accepted
 * OK and false for Cancel. An accepted OK writes the store, while a refused one leaves the page
 * open with a bubble tip, which ExpectRefusal looks for. The table tests send many pages through
 * the same steps, and their rows share one store.
 */
#include "app/video/settings/encoder_pages.h"

#include "app/video/settings/video_quality.h"
#include "base/settings.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Quality = VideoQualityPanel;

// The action is queued before the page opens, because the call that opens it returns only after
// the page is closed. A part of the window title is enough: callers pass "Blu-ray" or just
// "Encoding Settings".
bool RunPage(LVideoOutputSettings& settings, std::string_view title, std::function<void(Driver&)> action)
{
    Script script;
    script.InDialog(title, std::move(action));
    return CreateEncoderSettingsPage(nullptr, settings);
}

// Clicks OK itself, so a caller sets the bad value and calls this at once. The window must have
// survived the click, or the bubble tip could not be read; the page stays open afterwards and the
// caller has to correct the value or cancel.
void ExpectRefusal(Driver& page, int id, std::string_view text)
{
    page.Click(kCommandOk);
    ASSERT_TRUE(page.Window().IsWindow());
    EXPECT_EQ(page.Window().GetBubbleTipText(), text);
    EXPECT_TRUE(page.Window().IsBubbleTipAt(id));
}

// The tests take an empty text to mean that the key was not stored.
std::string Stored(std::string_view key)
{
    return GetSetting(kVideoOutputSection, key);
}

// Used between the rows of a table, so that a key found after a row was written by that row.
void ForgetStored()
{
    for (const std::string& name : LSettingsKey(kVideoOutputSection).GetValueNames())
        DeleteSetting(kVideoOutputSection, name);
}

TEST(DvdPage, APresetSetsItsBitRatesAndOkSavesThem)
{
    LVideoOutputSettings settings(ContainerType::Vob);
    EXPECT_TRUE(RunPage(settings, "DVD Video Encoder Settings", [](Driver& page) {
        // 104 selects PAL and 107 a preset. The preset brings its own rates, 4000 at most and 1150
        // on average, so the field for the maximum, 109, is locked.
        page.Click(104);
        page.Click(107);
        EXPECT_FALSE(page.Window().IsControlEnabled(109));
        page.Click(kCommandOk);
    }));
    EXPECT_EQ(Stored("VOB_PAL"), "1");
    EXPECT_EQ(Stored("VOB_Quality"), "1");
    EXPECT_EQ(Stored("VOB_MaximumBitrate"), "4000");
    EXPECT_EQ(Stored("VOB_AverageBitrate"), "1150");
    EXPECT_EQ(Stored("VOB_AudioBitrate"), "96");
}

TEST(DvdPage, RefusesBadBitRatesAndCancelStoresNothing)
{
    constexpr std::string_view kRange = "Wrong video bitrate specified, must be from 24 to 9000";
    LVideoOutputSettings settings(ContainerType::Vob);
    EXPECT_FALSE(RunPage(settings, "DVD Video", [&](Driver& page) {
        page.Click(104);
        page.Click(108);
        // Both fields are wrong at once: 109 holds the maximum and 111 the average. The average is
        // checked first, so the tip shows at 111, and at 109 only when 111 has been corrected.
        page.Type(109, "9001");
        page.Type(111, "23");
        ExpectRefusal(page, 111, kRange);
        page.Type(111, "5000");
        ExpectRefusal(page, 109, kRange);
        // Each rate is now within 24 to 9000, and the comparison of the two comes last: an average
        // of 5000 is above a maximum of 4000.
        page.Type(109, "4000");
        ExpectRefusal(page, 111,
                      "Wrong average video bitrate specified, should be less or equal to the maximum bitrate");
        page.Click(kCommandCancel);
    }));
    // Cancel leaves the record as it was too: PAL was clicked and 5000 typed, yet neither has
    // reached it.
    EXPECT_FALSE(settings.vob.pal);
    EXPECT_EQ(settings.vob.averageBitRate, 4000);
    EXPECT_TRUE(LSettingsKey(kVideoOutputSection).GetValueNames().empty());
}

TEST(DvdPage, RestoreDefaultsChangesTheRecordAtOnceButNotTheStore)
{
    LVideoOutputSettings settings(ContainerType::Vob);
    // Values that differ from the defaults, saved first so that the record and the store agree
    // before the page opens.
    settings.vob = {.maxBitRate = 5000, .pal = true, .quality = 2, .number = 7};
    settings.Save();
    RunPage(settings, "DVD Video", [](Driver& page) {
        EXPECT_EQ(page.Window().GetComboBoxInt(109), 5000);
        page.Click(118);
        EXPECT_EQ(page.Window().GetComboBoxInt(109), 9000);
        EXPECT_TRUE(page.Window().IsChecked(103) && page.Window().IsChecked(106));
        page.Click(kCommandCancel);
    });
    // Restoring has replaced the whole record, down to the number 7 that is now 1, and Cancel does
    // not take that back. The store still holds what Save() wrote, because no OK followed.
    EXPECT_EQ(settings.vob.number, 1);
    EXPECT_EQ(Stored("VOB_PAL"), "1");
}

TEST(BluRayPage, TakesALevelOrABitRate)
{
    LVideoOutputSettings settings(ContainerType::M2ts);
    RunPage(settings, "Blu-ray Video Encoding Settings", [](Driver& page) {
        EXPECT_EQ(page.Window().GetComboBoxText(Quality::kQuality), "Default Quality / Filesize");
        page.Type(Quality::kQuality, "40001"); // more than a player reads
        ExpectRefusal(page, Quality::kQuality, "Wrong video bitrate specified, must be from 1 to 40000");
        // One box takes both kinds of answer: a typed number is a bit rate and turns
        // M2TS_USE_QUALITY to 0, while an entry picked from its list is a quality level and turns
        // it to 1.
        page.Type(Quality::kQuality, "7500");
        page.Click(105);
        page.Click(kCommandOk);
    });
    EXPECT_EQ(Stored("M2TS_USE_QUALITY"), "0");
    EXPECT_EQ(Stored("M2TS_BITRATE"), "7500");
    EXPECT_EQ(Stored("M2TS_FrameRate"), "3");

    RunPage(settings, "Blu-ray", [](Driver& page) {
        // The same record opens the page again, so the rate typed before is shown, now with its
        // unit.
        EXPECT_EQ(page.Window().GetComboBoxText(Quality::kQuality), "7500 kbps");
        page.Window().SelectComboBoxItem(Quality::kQuality, 4);
        page.Click(kCommandOk);
    });
    EXPECT_EQ(Stored("M2TS_USE_QUALITY"), "1");
    EXPECT_EQ(Stored("M2TS_CRF"), "0");
}

TEST(CodecSettingsDialog, PutsABadKeyFrameIntervalBack)
{
    constexpr int kField = Quality::kKeyFrames + 1;
    LVideoOutputSettings settings(ContainerType::Avi);
    Script script;
    script.InDialog("H.264 Encoding Settings", [&](Driver& page) {
        page.Type(kField, "0");
        ExpectRefusal(page, kField, "Key frame interval 0 is invalid. It must be 1 or higher.");
        // The refusal also restores the field to the 300 it held before, so the user does not have
        // to remember the last good value.
        EXPECT_EQ(page.Window().GetItemText(kField), "300");
        page.Type(kField, "50");
        page.Click(kCommandOk);
    });
    // This dialog has an entry point of its own, so RunPage cannot open it and the test queues its
    // step in a Script of its own.
    EXPECT_TRUE(RunAviCodecSettingsDialog(nullptr, settings, CodecId::H264));
    EXPECT_EQ(settings.avi.h264.keyFrameInterval, 50);
}

void Choose(Driver& page, int id, std::string_view text)
{
    LWindow& window = page.Window();
    int index = 0;
    // Stops at the count when the text is not in the list, and the assertion below then fails with
    // the text that was looked for. A control without a pull-down list has a negative count and
    // fails there as well.
    while (index < window.GetPullDownCount(id) && window.GetPullDownItemText(id, index) != text)
        ++index;
    ASSERT_LT(index, window.GetPullDownCount(id)) << text;
    window.SelectPullDownItem(id, index);
    // Tells the page of the new selection, so that it can adapt its other controls as it does
    // after a choice by the user.
    window.OnCommand(id, 0);
}

std::string Chosen(Driver& page, int id)
{
    return page.Window().GetPullDownItemText(id, page.Window().GetPullDownSelection(id));
}

// One page with what is done on it and what must be stored after OK. Entries are applied in their
// order, and `stored` lists just the keys worth checking, not the whole page.
struct PageCase {
    ContainerType type;
    std::string title;
    std::vector<std::pair<int, std::string>> entries; // a control, and what is chosen or typed there; empty: a click
    LStringMap stored;
    int bitRateField = 0; // refuses to be empty
};

TEST(FilePages, EachStoresItsKeysAndRefusesAnEmptyBitRate)
{
    using enum ContainerType;
    // Choices are stored as numbers: MP3 becomes 86017, and "4.75" on the 3GP page becomes 4750.
    // Some rows check what a choice brings along: H264 on the FLV page leads to audio codec 86018
    // with no sound field touched, and a typed video rate of 7000 on the MP4 page also becomes the
    // maximum. The store is not cleared between rows, so keys shared by several pages, such as
    // AUDIO_BITRATE, may still hold an earlier row's value.
    const PageCase cases[] = {
        {Mp4,
         "MP4",
         {{102, "H265"}, {116, "MP3"}, {118, "1 (mono)"}, {104, "7000"}, {114, "50"}, {108, "20"}},
         {{"VIDEO_CODEC_MP4", "1211250229"},
          {"AUDIO_CODEC_MP4", "86017"},
          {"AUDIO_KEEP_CHANNEL", "0"},
          {"AUDIO_CHANNEL_NUM", "1"},
          {"VIDEO_USE_QUALITY_SCALE", "0"},
          {"VIDEO_BITRATE", "7000"},
          {"VIDEO_MAX_BITRATE", "7000"},
          {"VIDEO_KEYFRAME_INTERVAL", "50"},
          {"VIDEO_VFRMIN", "20.0000000000000000"}},
         104},
        {M4v,
         "M4V",
         {{102, "MPEG4"}, {118, "Same as input"}},
         {{"VIDEO_CODEC_M4V", "13"}, {"AUDIO_KEEP_CHANNEL", "1"}}},
        {Matroska,
         "MKV",
         {{118, "6 (5.1 channels)"}, {120, "96"}},
         {{"AUDIO_CHANNEL_NUM", "6"}, {"AUDIO_BITRATE", "96"}},
         120},
        {Mov, "MOV", {{116, "MP3"}}, {{"AUDIO_CODEC_MOV", "86017"}, {"AUDIO_CHANNEL_NUM", "2"}}},
        {Flv, "FLV", {{116, "MP3"}}, {{"VIDEO_CODEC_FLV", "22"}}},
        {Flv, "FLV", {{102, "H264"}}, {{"AUDIO_CODEC_FLV", "86018"}, {"AUDIO_KEEP_CHANNEL", "1"}}},
        {Ogg, "Ogv", {}, {{"VIDEO_CODEC_OGG", "31"}, {"AUDIO_BITRATE", "64"}}},
        {WebM, "WebM", {{102, "VP9"}}, {{"VIDEO_CODEC_WEBM", "169"}}},
        {RealMedia, "RM", {{118, "8 (7.1 channels)"}}, {{"AUDIO_CODEC_RM", "86019"}, {"AUDIO_CHANNEL_NUM", "8"}}},
        {Swf, "SWF", {}, {{"VIDEO_CODEC_SWF", "22"}, {"AUDIO_CHANNEL_NUM", "2"}}},
        {Avi,
         "AVI",
         {{101, "MPEG4 (Native)"}, {108, "8000 Hz, 8 kbps, Mono"}},
         {{"AVI_FFMPEG_Type", "0"},
          {"AVI_FFMPEG_Samplerate", "8000"},
          {"AVI_FFMPEG_Channels", "1"},
          {"AVI_FFMPEG_AudioBitrate", "8"}}},
        {Divx,
         "DIVX",
         {{101, "Divx HD 720p (up to 1280 x 720)"}, {105, "96"}},
         {{"DIVX_Profile", "2"}, {"DIVX_AudioBitrate", "96"}}},
        {Xvid,
         "XVID",
         {{101, "Xvid Mobile (up to 352 x 240)"}, {106, "64"}},
         {{"XVID_Profile", "0"}, {"XVID_AudioBitrate", "64"}}},
        {Xvid, "XVID", {{108, ""}}, {{"XVID_Profile", "1"}, {"XVID_AudioBitrate", "192"}}},
        {Mpeg,
         "MPEG",
         {{102, "MPEG1 (VCD standard, low bit rate)"}, {104, "1150"}, {109, "32000"}, {111, "224"}},
         {{"MPG_VideoCodec", "1"},
          {"MPG_AverageBitrate", "1150"},
          {"MPG_Samplerate", "32000"},
          {"MPG_AudioBitrate", "224"}},
         104},
        {WindowsMedia,
         "Windows Media",
         {{103, "700"}, {105, "900"}, {109, "48"}},
         {{"WindowsMedia_AverageBitrate", "700"},
          {"WindowsMedia_MaximumBitrate", "900"},
          {"WindowsMedia_AudioBitrate", "48"}},
         103},
        {ThreeGp,
         "3GP",
         {{104, ""}, {105, "100"}, {109, "176 x 144"}, {116, "4.75"}},
         {{"3GP_CustomBitrate", "1"},
          {"3GP_AverageBitrate", "100"},
          {"3GP_Height", "144"},
          {"3GP_AudioBitrate", "4750"}}},
        {ThreeGp,
         "3GP",
         {{102, "MPEG4"}, {Quality::kQuality, "600"}, {113, "AAC"}},
         {{"3GP_VideoCodec", "13"},
          {"3GP_BITRATE_MPEG4", "600"},
          {"3GP_SoundCodec", "86018"},
          {"3GP_AudioBitrate", "16"}},
         105},
        {Amv,
         "AMV",
         {{101, "208x176"}, {103, "12"}},
         {{"AMV_WIDTH", "208"}, {"AMV_HEIGHT", "176"}, {"AMV_FRAMERATE", "12"}}},
        {Dpg, "DPG", {{102, "64"}}, {{"DPG_AverageBitrate", "64"}}, 102},
        {Dv, "DV", {{104, ""}, {105, ""}}, {{"DV_PAL", "1"}, {"DV_WideScreen", "1"}}},
    };
    for (const PageCase& test : cases) {
        SCOPED_TRACE(test.title);
        LVideoOutputSettings settings(test.type);
        EXPECT_TRUE(RunPage(settings, test.title + " Encoding Settings", [&](Driver& page) {
            // Done before the entries, because the refused field stays empty: the entries then
            // have to bring the page into a state that the final OK accepts.
            if (test.bitRateField != 0) {
                page.Window().SetComboBoxText(test.bitRateField, "");
                page.Click(kCommandOk);
                EXPECT_TRUE(page.Window().IsBubbleTipAt(test.bitRateField));
            }
            for (const auto& [id, text] : test.entries) {
                // The control's kind decides how a text is entered. Pull-down lists report a count
                // of 0 or more and need an entry that exists; other fields report a negative count
                // and are typed into.
                if (text.empty())
                    page.Click(id);
                else if (page.Window().GetPullDownCount(id) >= 0)
                    Choose(page, id, text);
                else
                    page.Type(id, text);
            }
            page.Click(kCommandOk);
        }));
        for (const auto& [key, value] : test.stored)
            EXPECT_EQ(Stored(key), value) << key;
    }
}

TEST(FilePages, OkStoresEveryKeyOfThePage)
{
    using enum ContainerType;
    // Twelve keys are common to these pages and two carry the container's suffix. The suffix can
    // differ from the window title: the page called "Ogv" stores under OGG.
    const auto ffmpegKeys = [](std::string_view suffix) {
        LStringList keys{"VIDEO_USE_QUALITY_SCALE", "VIDEO_QUALITY_SCALE",
                         "VIDEO_BITRATE",           "VIDEO_VFRMIN",
                         "VIDEO_MAX_BITRATE",       "VIDEO_USE_KEYFRAME_INTERVAL",
                         "VIDEO_KEYFRAME_INTERVAL", "AUDIO_USE_QUALITY_SCALE",
                         "AUDIO_QUALITY_SCALE",     "AUDIO_BITRATE",
                         "AUDIO_KEEP_CHANNEL",      "AUDIO_CHANNEL_NUM"};
        keys.push_back("VIDEO_CODEC_" + std::string(suffix));
        keys.push_back("AUDIO_CODEC_" + std::string(suffix));
        return keys;
    };
    LStringList mp4Keys = ffmpegKeys("MP4");
    // The MP4 page has this key on top of the shared ones.
    mp4Keys.emplace_back("VIDEO_LOSSLESS_TYPE_MP4");
    const std::tuple<ContainerType, std::string, LStringList> cases[] = {
        {Mp4, "MP4", mp4Keys},
        {M4v, "M4V", ffmpegKeys("M4V")},
        {Matroska, "MKV", ffmpegKeys("MKV")},
        {Mov, "MOV", ffmpegKeys("MOV")},
        {Flv, "FLV", ffmpegKeys("FLV")},
        {Ogg, "Ogv", ffmpegKeys("OGG")},
        {WebM, "WebM", ffmpegKeys("WEBM")},
        {RealMedia, "RM", ffmpegKeys("RM")},
        {Swf, "SWF", ffmpegKeys("SWF")},
        {Avi,
         "AVI",
         {"AVI_Type", "AVI_FFMPEG_Type", "AVI_FFMPEG_Samplerate", "AVI_FFMPEG_Channels", "AVI_FFMPEG_AudioBitrate"}},
        {Divx, "DIVX", {"DIVX_Profile", "DIVX_AudioBitrate"}},
        {Xvid, "XVID", {"XVID_Profile", "XVID_AudioBitrate"}},
        {Mpeg,
         "MPEG",
         {"MPG_VideoCodec", "MPG_AverageBitrate", "MPG_MaximumBitrate", "MPG_Samplerate", "MPG_AudioBitrate"}},
        {WindowsMedia,
         "Windows Media",
         {"WindowsMedia_AverageBitrate", "WindowsMedia_MaximumBitrate", "WindowsMedia_AudioBitrate"}},
        {ThreeGp,
         "3GP",
         {"3GP_VideoCodec", "3GP_CustomBitrate", "3GP_AverageBitrate", "3GP_MaximumBitrate", "3GP_Width", "3GP_Height",
          "3GP_SoundCodec", "3GP_AudioBitrate", "3GP_USE_QUALITY_MPEG4", "3GP_MPEG4Quality", "3GP_BITRATE_MPEG4"}},
        {Amv, "AMV", {"AMV_WIDTH", "AMV_HEIGHT", "AMV_FRAMERATE"}},
        {Dpg, "DPG", {"DPG_AverageBitrate", "DPG_MaximumBitrate"}},
        {Dv, "DV", {"DV_PAL", "DV_WideScreen"}},
    };
    for (const auto& [type, title, keys] : cases) {
        SCOPED_TRACE(title);
        LVideoOutputSettings settings(type);
        // OK without a change must still write the whole page, defaults included.
        EXPECT_TRUE(RunPage(settings, title + " Encoding Settings", [](Driver& page) { page.Click(kCommandOk); }));
        for (const std::string& key : keys)
            EXPECT_NE(Stored(key), "") << key;
        // Needed because of the common keys: without it, those left by the MP4 row would let the
        // M4V row pass even if its page stored nothing.
        ForgetStored();
    }
}

// One value that OK must refuse, with the control that gets the bubble tip and its exact text.
// `adjust` changes the record before the page opens, for values that do not come from typing; left
// empty, it is skipped.
struct RefusalCase {
    ContainerType type;
    std::string title;
    std::vector<std::pair<int, std::string>> entries; // typed, or clicked where empty
    int refusedAt;
    std::string message;
    std::function<void(LVideoOutputSettings&)> adjust = {};
};

// Text that cannot be typed into a numeric field can still be pasted there.
TEST(FilePages, RefuseBadValuesAndStoreNothing)
{
    using enum ContainerType;
    constexpr std::string_view kAverageAboveMaximum =
        "Wrong average video bitrate specified, should be less or equal to the maximum bitrate";
    const std::string noBitRate = "Wrong bitrate specified, must be a number of 1 or more";
    // The limits are those of the page or of the encoder: 300 is above the 256 kbps of AAC, and
    // 9001 just above 9000. With two rates the tip shows at the average, as for 5000 against 4000.
    // The 3GP row with 3000 shows that OK also checks a value that came with the record and was
    // never touched on the page.
    const RefusalCase cases[] = {
        {Mp4, "MP4", {{114, "0"}}, 114, "Key frame interval 0 is invalid. It must be 1 or higher."},
        {Mp4, "MP4", {{120, "300"}}, 120, "Maximum bit rate supported for AAC encoder is 256kbps"},
        {Mov,
         "MOV",
         {},
         104,
         noBitRate,
         [](LVideoOutputSettings& s) { s.video = {.useQuality = false, .bitRate = 0}; }},
        {Flv,
         "FLV",
         {},
         120,
         noBitRate,
         [](LVideoOutputSettings& s) { s.audio = {.useQuality = false, .bitRate = 0}; }},
        {Mpeg, "MPEG", {{104, "20"}}, 104, "Wrong video bitrate specified, must be from 24 to 9000"},
        {Mpeg, "MPEG", {{106, "9001"}}, 106, "Wrong video bitrate specified, must be from 24 to 9000"},
        {Mpeg, "MPEG", {{104, "5000"}, {106, "4000"}}, 104, std::string(kAverageAboveMaximum)},
        {WindowsMedia, "Windows Media", {{103, "8192"}, {105, "4096"}}, 103, std::string(kAverageAboveMaximum)},
        {ThreeGp, "3GP", {{104, ""}, {105, "300"}, {107, "200"}}, 105, std::string(kAverageAboveMaximum)},
        {ThreeGp,
         "3GP",
         {},
         107,
         "Wrong video bitrate specified, must be from 24 to 2500",
         [](LVideoOutputSettings& s) { s.threeGp.maxBitRate = 3000; }},
        {Dpg,
         "DPG",
         {{102, "512"}, {104, "256"}},
         102,
         "Average bitrate must be less than or equal to the maximum bitrate."},
    };
    for (const RefusalCase& test : cases) {
        SCOPED_TRACE(test.title + ": " + test.message);
        LVideoOutputSettings settings(test.type);
        // Has to come before RunPage, since the page takes its first values from the record.
        if (test.adjust)
            test.adjust(settings);
        EXPECT_FALSE(RunPage(settings, test.title + " Encoding Settings", [&](Driver& page) {
            for (const auto& [id, text] : test.entries) {
                if (text.empty())
                    page.Click(id);
                else
                    page.Type(id, text);
            }
            ExpectRefusal(page, test.refusedAt, test.message);
            page.Click(kCommandCancel);
        }));
        // Holds only if the section was empty before the row, so ForgetStored below keeps one
        // failing row from failing those after it.
        EXPECT_TRUE(LSettingsKey(kVideoOutputSection).GetValueNames().empty());
        ForgetStored();
    }
}

TEST(FilePages, RefuseABitRateThatIsNoNumber)
{
    using enum ContainerType;
    const std::pair<ContainerType, int> cases[] = {{Mov, 104}, {Flv, 120}, {WindowsMedia, 103}, {Dpg, 102}};
    for (const auto& [type, id] : cases) {
        LVideoOutputSettings settings(type);
        EXPECT_FALSE(RunPage(settings, "Encoding Settings", [id](Driver& page) {
            // Sets the text directly instead of typing it, as letters may not get into a numeric
            // field by keyboard.
            page.Window().SetComboBoxText(id, "fast");
            ExpectRefusal(page, id, "Wrong bitrate specified, must be a number of 1 or more");
            page.Click(kCommandCancel);
        })) << id;
    }
}

TEST(FFmpegPage, AddsTheUnitWhileTypingAndKnowsTheEncodersLimits)
{
    LVideoOutputSettings settings(ContainerType::WebM);
    RunPage(settings, "WebM", [](Driver& page) {
        EXPECT_FALSE(page.Window().IsControlEnabled(116));
        page.Type(120, "96");
        // The unit is added to what is shown, but the number is still read from it: 96 is above
        // the 64 that this encoder takes.
        EXPECT_EQ(page.Window().GetComboBoxText(120), "96 kbps");
        ExpectRefusal(page, 120, "Maximum bit rate supported for Vorbis encoder is 64kbps");
        page.Click(kCommandCancel);
    });
}

TEST(AviPage, OffersTheSourcesSoundAndOpensTheCodecsSettings)
{
    LVideoOutputSettings settings(ContainerType::Avi);
    // One channel at 32000 Hz: the page offers this format as an entry marked "(Auto Detect)", but
    // 44100 Hz stereo stays selected until the user picks the other.
    const SourceAudioInfo source{32000, 1};
    Script script;
    script.InDialog("AVI Encoding Settings", [](Driver& page) {
        EXPECT_EQ(page.Window().GetPullDownCount(108), 153);
        EXPECT_EQ(Chosen(page, 108), "44100 Hz, 192 kbps, Stereo");
        Choose(page, 108, "32000 Hz, 192 kbps, Mono (Auto Detect)");
        // Opens the settings of the chosen codec, which is why the H.264 dialog is the next step
        // in the script. The AVI page comes after it once more, and its OK stores the sound chosen
        // in the first step along with the 900 typed for the codec.
        page.Click(105);
    });
    script.InDialog("H.264 Encoding Settings", [](Driver& page) {
        page.Type(Quality::kQuality, "900");
        page.Click(kCommandOk);
    });
    script.InDialog("AVI Encoding Settings", [](Driver& page) { page.Click(kCommandOk); });
    EXPECT_TRUE(CreateEncoderSettingsPage(nullptr, settings, &source));
    EXPECT_EQ(Stored("AVI_FFMPEG_Samplerate"), "32000");
    EXPECT_EQ(Stored("AVI_FFMPEG_Channels"), "1");
    EXPECT_EQ(Stored("AVI_FFMPEG_BITRATE_H264"), "900");
}

TEST(OutputOptions, KeepsTheRatioAndChecksSizeAndRate)
{
    LVideoOutputSettings settings(ContainerType::Gif);
    settings.edit = {.resize = true, .changeFrameRate = true, .width = 1280, .height = 720};
    RunPage(settings, "Video Output Options", [](Driver& page) {
        // The ratio is 1280:720, so a width of 1001 calls for a height of 563.06, which becomes
        // the even 564. The typed width itself is not rounded but refused by OK, with the tip at
        // 103 although the typing goes to 104.
        page.Type(104, "1001");
        EXPECT_EQ(page.Window().GetItemText(107), "564");
        ExpectRefusal(page, 103, "Width must be an even number");
        // Works in the other direction too: 1080 x 16 / 9 sets the width to 1920, which is even,
        // so the next refusals are about the frame rate.
        page.Type(107, "1080");
        page.Type(116, "0.5");
        ExpectRefusal(page, 116, "Frame rate must be at least 1 FPS");
        page.Type(116, "2000000");
        ExpectRefusal(page, 116, "Invalid framerate specified");
        page.Type(116, "12.5");
        page.Click(kCommandOk);
    });
    // A new record for the same container reads the store, so this checks what was saved and not
    // what the page left in `settings`.
    const VideoEditSettings saved = LVideoOutputSettings(ContainerType::Gif).edit;
    EXPECT_EQ(saved.width, 1920);
    EXPECT_EQ(saved.height, 1080);
    EXPECT_EQ(saved.frameRate, 12.5);

    // With a fixed rate the page shows 25.00 in place of the 12.5 saved before and locks control
    // 113. OK then stores that the rate is not to be changed, although the record began with
    // changeFrameRate set.
    settings.edit.fixedFrameRate = 25;
    RunPage(settings, "Video Output Options", [](Driver& page) {
        EXPECT_FALSE(page.Window().IsControlEnabled(113));
        EXPECT_EQ(page.Window().GetItemText(116), "25.00");
        page.Click(kCommandOk);
    });
    EXPECT_EQ(Stored("EditOutput_ChangeFramerate"), "0");
}

} // namespace
} // namespace tolvane
