/*
 * Checks how video output settings are loaded, corrected and saved, and which encoding values are
 * derived from them. The storage tests write text values into a section, construct
 * LVideoOutputSettings for a container type from it, and look at the fields or at what Save writes
 * back. The later tests need no edited section: they hand sizes, frame rates and settings to the
 * choosing functions and compare the results with worked-out numbers. Containers differ in the
 * keys they read, in their defaults and in their limits, so the type given to the constructor
 * decides what a test sees.
 */
#include "base/settings.h"
#include "video/input/video_stream.h"
#include "video/output/bluray/frame_rate.h"
#include "video/output/codec_params.h"
#include "video/output/encoders/h26x_encoder.h"
#include "video/output/libav/encode_plan.h"
#include "video/output/movie_file_writer.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using enum ContainerType;

TEST(VideoOutputSettings, StoresOnlyTheKeysOfItsType)
{
    // The DVD settings must ignore this key. Their video.bitRate stays 1024, so if Save wrote the
    // key as well, the 77 checked below would be overwritten.
    SetSettingInt("Video", "VIDEO_BITRATE", 77);
    LVideoOutputSettings dvd(Vob, "Video");
    EXPECT_EQ(dvd.video.bitRate, 1024);
    EXPECT_EQ(LVideoOutputSettings(Mp4, "Video").video.bitRate, 77);

    dvd.vob.pal = true;
    dvd.vob.mask = "VTS_%.2d_%d.VOB";
    dvd.edit.frameRate = kNtscFrameRate;
    dvd.Save();
    EXPECT_EQ(GetSetting("Video", "VOB_PAL"), "1");
    EXPECT_EQ(GetSetting("Video", "VOB_AudioBitrate"), "96");
    // The rate is stored as text with six decimals, so code that loads it has to expect a slightly
    // rounded value.
    EXPECT_EQ(GetSetting("Video", "EditOutput_Framerate"), "29.970030");
    EXPECT_EQ(GetSetting("Video", "VIDEO_BITRATE"), "77");
    EXPECT_FALSE(SettingExists("Video", "M2TS_BDAV"));

    LVideoOutputSettings loaded(Vob, "Video");
    EXPECT_EQ(loaded.vob.mask, dvd.vob.mask);
    loaded.SetDefaults();
    EXPECT_FALSE(loaded.vob.pal);
    EXPECT_EQ(loaded.vob.mask, "");
}

TEST(VideoOutputSettings, GivesUpValuesEditedBeyondWhatADvdCarries)
{
    // Each value is judged by itself. An unusable one is replaced by its default and not moved to
    // the nearest limit: -5 becomes 9000, while the valid 192 beside it is kept.
    SetSettings("Edited", {{"VOB_AverageBitrate", "999999999999"},
                           {"VOB_MaximumBitrate", "-5"},
                           {"VOB_AudioBitrate", "192"},
                           {"VOB_Quality", "7"}});
    const VobOutputSettings vob = LVideoOutputSettings(Vob, "Edited").vob;
    EXPECT_EQ(vob.averageBitRate, 4000);
    EXPECT_EQ(vob.maxBitRate, 9000);
    EXPECT_EQ(vob.audioBitRate, 192);
    EXPECT_EQ(vob.quality, 0);
}

// The stream would carry them, but no player reads more.
TEST(VideoOutputSettings, LowersVideoRatesEditedBeyondWhatAPlayerReads)
{
    // Unlike the values in the test above, these are lowered to the limit and do not fall back to
    // a default: 9801 becomes 9800, not 4000.
    SetSettings("Edited", {{"VOB_AverageBitrate", "9801"}, {"VOB_MaximumBitrate", "10080"}, {"M2TS_BITRATE", "50000"}});
    EXPECT_EQ(LVideoOutputSettings(Vob, "Edited").vob.averageBitRate, 9800);
    EXPECT_EQ(LVideoOutputSettings(Vob, "Edited").vob.maxBitRate, 9800);
    EXPECT_EQ(LVideoOutputSettings(M2ts, "Edited").m2ts.rateControl.bitRate, 40000);
    // Values exactly at the limit are still allowed.
    SetSettings("Edited", {{"VOB_MaximumBitrate", "9800"}, {"M2TS_BITRATE", "40000"}});
    EXPECT_EQ(LVideoOutputSettings(Vob, "Edited").vob.maxBitRate, 9800);
    EXPECT_EQ(LVideoOutputSettings(M2ts, "Edited").m2ts.rateControl.bitRate, 40000);
}

TEST(VideoOutputSettings, HasCodecsForEachContainerAndANegatedAviFlag)
{
    EXPECT_EQ(LVideoOutputSettings(WebM).videoCodec, CodecId::Vp8);
    EXPECT_EQ(LVideoOutputSettings(RealMedia).audioCodec, CodecId::Ac3);
    EXPECT_FALSE(LVideoOutputSettings().GetCodecParams());

    // The stored flag is the opposite of the field: CustomBitrate 1 loads as useQuality false.
    // Save has to negate it again, or the choice would flip with each load and save.
    SetSettings(kVideoOutputSection, {{"AVI_FFMPEG_Type", "0"}, {"AVI_FFMPEG_CustomBitrate", "1"}});
    const LVideoOutputSettings avi(Avi);
    EXPECT_EQ(avi.GetCodecParams()->videoCodec, CodecId::Mpeg4);
    EXPECT_FALSE(avi.GetCodecParams()->video.useQuality);
    avi.Save();
    EXPECT_EQ(GetSetting(kVideoOutputSection, "AVI_FFMPEG_CustomBitrate"), "1");
}

TEST(CodecParams, DerivesBitRates)
{
    const VideoBitRates vp8 = *EstimateVideoBitrate(CodecId::Vp8, {640, 480}, 2, kNtscFrameRate);
    EXPECT_EQ(vp8.average, 933);
    EXPECT_EQ(vp8.maximum, 1399);

    // The rate grows with the frame rate, is rounded to whole kilobits, and gets a tenth on top.
    // At 29.97 that is 8184 x 1024 x 1.1 = 9,218,457.6, and at 25 it is 6827 x 1024 x 1.1 =
    // 7,689,932.8, both cut to whole bits.
    EXPECT_EQ(ChooseH26xBitRate({}, {1920, 1080}, 29.97), 9'218'457);
    EXPECT_EQ(ChooseH26xBitRate({}, {1920, 1080}, 25), 7'689'932);
    EXPECT_EQ(ChooseH26xBitRate({}, {1280, 720}, 60), 7680 * 1024 * 11 / 10);
    EXPECT_EQ(ChooseH26xBitRate({}, {4096, 2160}, 30), 38175 * 1024 * 11 / 10);
    // With quality off the configured rate counts: 1024 x 1024 x 1.1 = 1,153,433.6, cut to whole
    // bits.
    EXPECT_EQ(ChooseH26xBitRate({.useQuality = false}, {1920, 1080}, 25), 1'153'433);

    LVideoOutputSettings mp4(Mp4);
    mp4.audio = {.useQuality = false, .bitRate = 512};
    // The 512 asked for is more than is allowed at 44100 Hz in stereo, so it is lowered to 396.
    EXPECT_EQ(ChooseAudioStreamParams(mp4, 44100, 2).bitRate, 396);
    mp4.keepChannels = false;
    mp4.channels = 1;
    EXPECT_EQ(ChooseAudioStreamParams(mp4, 44100, 2).channels, 1);
}

TEST(CodecParams, LimitsAPictureToItsProfile)
{
    LVideoOutputSettings divx(Divx);
    divx.divx.profile = 2;
    const LVideoStreamFormat chosen = ChoosePictureFormat(MakeEncodePlan(divx).value().video,
                                                          {LImageFormat(ImagePixelFormat::Yuv420p, 1920, 800), 60});
    // The width is brought down to 1280 and the height follows: 800 x 1280 / 1920 = 533.3, which
    // becomes 534 because 4:2:0 pictures need even sides. The frame rate is halved from 60 to 30.
    EXPECT_EQ(chosen.image.GetSize(), (LSize{1280, 534}));
    EXPECT_EQ(chosen.frameRate, 30);
}

// Every n-th frame of a multiple keeps the motion even; a rate in between takes the next one up.
TEST(BluRayFrameRate, KeepsTheMotionAndSurvivesBeingStoredAsADecimal)
{
    for (const auto& [source, chosen] : {std::pair(15.0, kFilmFrameRate),
                                         {23.976024, kFilmFrameRate},
                                         {24, kCinemaFrameRate},
                                         {24.3, kPalFrameRate},
                                         {25, kPalFrameRate},
                                         {29.97, kNtscFrameRate},
                                         {30, kNtscFrameRate},
                                         {47.952, kFilmFrameRate},
                                         {50, kPalFrameRate},
                                         {59.94, kNtscFrameRate},
                                         {60, kNtscFrameRate},
                                         {100, kPalFrameRate}}) {
        // Fresh settings for each rate, because ResolveBluRayFrameRate writes its choice into
        // them. 47.952 is twice the film rate and 100 four times the PAL rate, so both divide
        // evenly; 24.3 lies between two disc rates and goes up to 25.
        LVideoOutputSettings settings(M2ts);
        ResolveBluRayFrameRate(source, settings);
        EXPECT_EQ(settings.edit.frameRate, chosen) << source;
        EXPECT_EQ(GetFramesPerSecond(FitBluRayFrameRate(chosen)), chosen) << "a chosen rate stays as it is";
    }

    LVideoOutputSettings chosenByUser(M2ts);
    // A rate set by the user wins, even though the source's 24 could be kept as it is.
    chosenByUser.m2ts.frameRate = BluRayFrameRate::Ntsc;
    ResolveBluRayFrameRate(24, chosenByUser);
    EXPECT_EQ(chosenByUser.edit.frameRate, kNtscFrameRate);
}

} // namespace
} // namespace tolvane
