#include "app/video/settings/encoder_pages.h"

#include "app/video/settings/video_quality.h"
#include "base/settings.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Quality = VideoQualityPanel;

bool RunPage(LVideoOutputSettings& settings, std::string_view title, std::function<void(Driver&)> action)
{
    Script script;
    script.InDialog(title, std::move(action));
    return CreateEncoderSettingsPage(nullptr, settings);
}

void ExpectRefusal(Driver& page, int id, std::string_view text)
{
    page.Click(kCommandOk);
    ASSERT_TRUE(page.Window().IsWindow());
    EXPECT_EQ(page.Window().GetBubbleTipText(), text);
    EXPECT_TRUE(page.Window().IsBubbleTipAt(id));
}

std::string Stored(std::string_view key)
{
    return GetSetting(kVideoOutputSection, key);
}

TEST(DvdPage, APresetSetsItsBitRatesAndOkSavesThem)
{
    LVideoOutputSettings settings(ContainerType::Vob);
    EXPECT_TRUE(RunPage(settings, "DVD Video Encoder Settings", [](Driver& page) {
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
        page.Type(109, "9001");
        page.Type(111, "23");
        ExpectRefusal(page, 111, kRange);
        page.Type(111, "5000");
        ExpectRefusal(page, 109, kRange);
        page.Type(109, "4000");
        ExpectRefusal(page, 111,
                      "Wrong average video bitrate specified, should be less or equal to the maximum bitrate");
        page.Click(kCommandCancel);
    }));
    EXPECT_FALSE(settings.vob.pal);
    EXPECT_EQ(settings.vob.averageBitRate, 4000);
    EXPECT_TRUE(LSettingsKey(kVideoOutputSection).GetValueNames().empty());
}

TEST(DvdPage, RestoreDefaultsChangesTheRecordAtOnceButNotTheStore)
{
    LVideoOutputSettings settings(ContainerType::Vob);
    settings.vob = {.maxBitRate = 5000, .pal = true, .quality = 2, .number = 7};
    settings.Save();
    RunPage(settings, "DVD Video", [](Driver& page) {
        EXPECT_EQ(page.Window().GetComboBoxInt(109), 5000);
        page.Click(118);
        EXPECT_EQ(page.Window().GetComboBoxInt(109), 9000);
        EXPECT_TRUE(page.Window().IsChecked(103) && page.Window().IsChecked(106));
        page.Click(kCommandCancel);
    });
    EXPECT_EQ(settings.vob.number, 1);
    EXPECT_EQ(Stored("VOB_PAL"), "1");
}

TEST(BluRayPage, TakesALevelOrABitRate)
{
    LVideoOutputSettings settings(ContainerType::M2ts);
    RunPage(settings, "Blu-ray Video Encoding Settings", [](Driver& page) {
        EXPECT_EQ(page.Window().GetComboBoxText(Quality::kQuality), "Default Quality / Filesize");
        page.Type(Quality::kQuality, "60000");
        ExpectRefusal(page, Quality::kQuality, "Wrong video bitrate specified, must be from 1 to 50000");
        page.Type(Quality::kQuality, "7500");
        page.Click(105);
        page.Click(kCommandOk);
    });
    EXPECT_EQ(Stored("M2TS_USE_QUALITY"), "0");
    EXPECT_EQ(Stored("M2TS_BITRATE"), "7500");
    EXPECT_EQ(Stored("M2TS_FrameRate"), "3");

    RunPage(settings, "Blu-ray", [](Driver& page) {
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
        EXPECT_EQ(page.Window().GetItemText(kField), "300");
        page.Type(kField, "50");
        page.Click(kCommandOk);
    });
    EXPECT_TRUE(RunAviCodecSettingsDialog(nullptr, settings, CodecId::H264));
    EXPECT_EQ(settings.avi.h264.keyFrameInterval, 50);
}

TEST(OutputOptions, KeepsTheRatioAndChecksSizeAndRate)
{
    LVideoOutputSettings settings(ContainerType::Gif);
    settings.edit = {.resize = true, .changeFrameRate = true, .width = 1280, .height = 720};
    RunPage(settings, "Video Output Options", [](Driver& page) {
        page.Type(104, "1001");
        EXPECT_EQ(page.Window().GetItemText(107), "564");
        ExpectRefusal(page, 103, "Width must be an even number");
        page.Type(107, "1080");
        page.Type(116, "0.5");
        ExpectRefusal(page, 116, "Frame rate must be at least 1 FPS");
        page.Type(116, "2000000");
        ExpectRefusal(page, 116, "Invalid framerate specified");
        page.Type(116, "12.5");
        page.Click(kCommandOk);
    });
    const VideoEditSettings saved = LVideoOutputSettings(ContainerType::Gif).edit;
    EXPECT_EQ(saved.width, 1920);
    EXPECT_EQ(saved.height, 1080);
    EXPECT_EQ(saved.frameRate, 12.5);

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
