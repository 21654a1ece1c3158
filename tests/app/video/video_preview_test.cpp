/*
 * Plays small test videos in the preview window and checks what it shows and where it stands. The
 * colour clips change from red to green to blue, so the colour in the middle of the picture tells
 * which time is on screen. The Preview helper runs the window and hands over to the test once
 * playback has begun; the two tests that have a message box to answer build the window themselves.
 */
#include "app/video/preview/video_preview.h"

#include "tests/app/video/color_clip.h"
#include "tests/app/video/sound_output.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using namespace test;
using Id = LVideoPreview::Id;

// Run blocks until the window closes, so the steps are queued beforehand and start once IsPlaying
// is true. A failed ASSERT leaves just the action, and the close box is still clicked, without
// which Run would not return.
void Preview(const std::string& path, const std::function<void(Driver&, LVideoPreview&)>& action)
{
    LVideoPreview preview(path, 0);
    Script script;
    script.When([&] { return preview.IsPlaying(); },
                [&] {
                    Driver user(preview);
                    action(user, preview);
                    user.ClickCloseBox();
                });
    preview.Run(nullptr);
}

void ClickTimeline(Driver& user, double fraction)
{
    // The last pixel is at width - 1, so a fraction of 1 still hits the control.
    user.Click(Id::kTimeline, {int((user.Window().GetControlSize(Id::kTimeline).width - 1) * fraction), 3});
}

TEST(VideoPreview, APausedSeekShowsTheFrameOfThatTime)
{
    Preview(MakeColorClip(), [](Driver& user, LVideoPreview& preview) {
        user.PressKey(' ');
        ASSERT_FALSE(preview.IsPlaying());
        user.PressKey(kKeyCommand | kKeyRight);
        EXPECT_EQ(ColorInTheMiddle(user.Find(Id::kPicture)), "blue");

        ClickTimeline(user, 0.5);
        EXPECT_NEAR(preview.GetPlayPosition(), 1500, 20);
        EXPECT_EQ(ColorInTheMiddle(user.Find(Id::kPicture)), "green");

        user.PressKey(kKeyLeft);
        // One step back is 800 ms, so 1500 becomes 700. The 20 ms allow for the width of a pixel
        // in the click before.
        EXPECT_NEAR(preview.GetPlayPosition(), 700, 20);
        EXPECT_EQ(ColorInTheMiddle(user.Find(Id::kPicture)), "red");
        EXPECT_FALSE(preview.IsPlaying());
    });
}

// The window closes while its player and the sound output are still at work.
TEST(VideoPreview, ClosesInMidPlayWhileItsSoundIsHeard)
{
    const auto soundServer = StartSoundServer();
    Preview(MakeColorClip(20, 60), [](Driver&, LVideoPreview& preview) {
        // Waits for the position and the sound together, so the window closes with both at work;
        // 60 seconds of sound do not run out first.
        EXPECT_TRUE(Eventually([&] { return preview.GetPlayPosition() > 300 && IsSoundPlaying(); }));
        EXPECT_TRUE(preview.IsPlaying());
    });
}

TEST(VideoPreview, PlaysOnAfterTheSoundHasEndedAndStartsOverAtTheEnd)
{
    Preview(MakeColorClip(1, 0.3), [](Driver& user, LVideoPreview& preview) {
        // The sound lasts 0.3 seconds of three, so by 500 ms the clock has had to go on without
        // it.
        ASSERT_TRUE(Eventually([&] { return preview.GetPlayPosition() > 500; }));
        // Goes to about 2700 ms, which leaves 300 ms to play out.
        ClickTimeline(user, 0.9);
        ASSERT_TRUE(Eventually([&] { return !preview.IsPlaying(); }));
        EXPECT_EQ(preview.GetPlayPosition(), 3000);
        EXPECT_EQ(ColorInTheMiddle(user.Find(Id::kPicture)), "blue");

        user.Click(Id::kPlayPause);
        EXPECT_TRUE(Eventually([&] { return ColorInTheMiddle(user.Find(Id::kPicture)) == "red"; }));
    });
}

TEST(VideoPreview, HoldingAStepButtonPausesRepeatsAndResumes)
{
    Preview(MakeColorClip(20, 60), [](Driver&, LVideoPreview& preview) {
        // No second command is sent until the release, and playback is paused, so the climb to
        // 1200 ms has to come from the held button repeating by itself.
        preview.SendCommandToSelf(Id::kForwardPressed);
        EXPECT_FALSE(preview.IsPlaying());
        EXPECT_TRUE(Eventually([&] { return preview.GetPlayPosition() >= 1200; }));
        preview.SendCommandToSelf(Id::kForwardReleased);
        const int64_t released = preview.GetPlayPosition();
        EXPECT_TRUE(preview.IsPlaying());
        EXPECT_TRUE(Eventually([&] { return preview.GetPlayPosition() > released; }));
    });
}

TEST(VideoPreview, FullScreenShowsOnlyThePictureUntilEscape)
{
    Preview(MakeColorClip(), [](Driver& user, LVideoPreview& preview) {
        user.PressKey(kKeyOption | kKeyReturn);
        EXPECT_TRUE(Eventually([&] { return preview.GetControlSize(Id::kPicture) == preview.GetClientSize(); }));
        EXPECT_FALSE(preview.IsControlVisible(Id::kPlayPause));
        user.PressKey(kKeyEscape);
        // Escape leaves full screen and may not close the window.
        ASSERT_TRUE(preview.IsWindow());
        EXPECT_TRUE(preview.IsControlVisible(Id::kPlayPause));
    });
}

TEST(VideoPreview, AVideoTooLargeForItsActualSizeFitsTheScreenUntilTheUserResizes)
{
    kPreviewModeSetting.Set(PreviewMode::ActualSize);
    LVideoPreview preview(MakeClip("tall.mp4", {.seconds = 0.2, .size = "64x4000"}), 0);
    Script script;
    script.AnswerMessageBox("Video Size Too Large", "OK", true);
    // The setting changes once the warning has been dealt with, which makes it the sign that the
    // window can be resized.
    script.When([&] { return kPreviewModeSetting.Get() == PreviewMode::FitScreen; },
                [&] {
                    preview.SetSize(900, 300);
                    // Resizing by hand moves the mode on to FitWindow, the first entry of the
                    // pull-down.
                    EXPECT_TRUE(Eventually([&] { return preview.GetPullDownSelection(Id::kMode) == 0; }));
                    preview.Close();
                });
    preview.Run(nullptr);
    EXPECT_FALSE(kPreviewModeWarningSetting.Get());
    EXPECT_EQ(kPreviewModeSetting.Get(), PreviewMode::FitWindow);
}

TEST(VideoPreview, OffersNoTransportForAPictureOrAFormatWithoutSeeking)
{
    RunFFmpeg("-f lavfi -i color=lime:s=64x48 -frames:v 1 still.png");
    Preview(TestPath("still.png"), [](Driver& user, LVideoPreview& preview) {
        EXPECT_TRUE(Eventually([&] { return ColorInTheMiddle(user.Find(Id::kPicture)) == "green"; }));
        EXPECT_FALSE(preview.IsControlVisible(Id::kPlayPause));
    });
    Preview(MakeClip("clip.swf", {.withSound = false, .options = "-c:v flv"}), [](Driver&, LVideoPreview& preview) {
        EXPECT_FALSE(preview.IsControlVisible(Id::kPlayPause));
        EXPECT_TRUE(preview.IsControlVisible(Id::kNoSeekNotice));
    });
}

TEST(VideoPreview, ReportsAFileThatCannotBeOpenedAndLeavesTheDecoderSettingAlone)
{
    // Stored as off beforehand, so a value that the preview forced for its own use and did not put
    // back would show.
    SetSetting("Conversions", "UseLibavcodec", "0");
    Script script;
    script.AnswerMessageBox("Could not open the video file.", "OK");
    LVideoPreview(TestPath("missing.mp4"), 0).Run(nullptr);
    EXPECT_EQ(GetSetting("Conversions", "UseLibavcodec"), "0");
}

} // namespace
} // namespace tolvane
