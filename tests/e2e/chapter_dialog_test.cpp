// The chapter dialog on a real display, where it draws through OpenGL.
#include "tests/app/video/color_clip.h"
#include "tests/gui/support/desktop.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

// Starts the program with a generated clip, opens its chapter window by mouse and judges the
// picture by the color of one screen pixel. Clicks and samples are relative to the active window's
// corner, so the stored rectangle must be read again when the dialog takes over.
TEST(ChapterDialog, ShowsTheFrameOfAPausedSeekAndClosesInMidPlay)
{
    constexpr PixelPoint kFirstRow{200, 186};
    constexpr PixelPoint kChaptersButton{390, 131};
    constexpr PixelPoint kMiddleOfTimeline{277, 421};
    const std::string mainWindow = "Tolvane by Qor Software - Untitled.tvp";

    const Desktop desktop;
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane"), "-type", "videodvd", MakeColorClip()});
    ASSERT_TRUE(desktop.WaitForActiveWindow(mainWindow));
    PixelRect window = desktop.ActiveWindowRect();
    const auto click = [&](PixelPoint point) { desktop.Click({window.x + point.x, window.y + point.y}); };
    const auto shows = [&](std::string_view color) {
        // Each try takes a new screenshot, since the frame may appear some time after the click.
        return WaitUntil([&] {
            desktop.SaveScreenshot(TestPath("screen.png"));
            const QImage screen(TestPath("screen.png").c_str());
            return NameOf(FromQColor(screen.pixelColor(window.x + 277, window.y + 200))) == color;
        });
    };

    // Clicks are ignored until the video has been added.
    ASSERT_TRUE(WaitUntil([&] {
        click(kFirstRow);
        click(kChaptersButton);
        return desktop.HasWindow("Manage Video Chapters");
    }));
    ASSERT_TRUE(desktop.WaitForActiveWindow("Manage Video Chapters"));
    // Both lambdas hold this variable by reference, so the same calls now aim at the dialog.
    window = desktop.ActiveWindowRect();
    EXPECT_TRUE(shows("red"));
    click(kMiddleOfTimeline);
    EXPECT_TRUE(shows("green"));

    // One xdotool call sends both keys, which keeps Escape about 0.2 seconds behind ctrl+y.
    desktop.Xdotool({"key", "ctrl+y", "sleep", "0.2", "key", "Escape"});
    EXPECT_TRUE(desktop.WaitForActiveWindow(mainWindow));
}

} // namespace
} // namespace tolvane::test
