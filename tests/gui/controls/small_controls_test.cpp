/*
 * Checks the layout, colours and commands of the capacity bar, status bar, command link, GL
 * context and video picture. Geometry is compared exactly where a function returns it, and
 * painting is read back as single pixels from a picture of the view. Where colours are mixed or
 * converted, the tests compare channels or use a threshold instead of one exact value. Commands
 * gather in TestWindow until TakeCommands fetches them.
 */
#include "gui/controls/capacity_bar.h"
#include "gui/controls/control_colors.h"
#include "gui/controls/gl_context.h"
#include "gui/controls/status_bar.h"
#include "gui/controls/video_picture_control.h"
#include "tests/gui/support/driver.h"
#include "tests/gui/support/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tolvane {
namespace {

TEST(CapacityBar, SplitsIntoUsedOverburnAndFree)
{
    const struct {
        // A fraction of 1 fills 300 of the 330 pixels, so 0.5 gives 150. What lies beyond is
        // overburn, which stops at 29, so 1.5 and infinity look alike. NaN and negative fractions
        // count as empty.
        double fraction;
        int used, overburn, free;
    } kCases[] = {{0, 0, 0, 330},    {0.5, 150, 0, 180},     {1, 300, 0, 29},  {1.05, 300, 16, 13},
                  {1.5, 300, 29, 0}, {INFINITY, 300, 29, 0}, {NAN, 0, 0, 330}, {-1, 0, 0, 330}};
    for (const auto& expected : kCases) {
        SCOPED_TRACE(expected.fraction);
        const CapacityBarParts parts = LayOutCapacityBar({330, 10}, expected.fraction);
        EXPECT_EQ(parts.used.Width(), expected.used);
        EXPECT_EQ(parts.overburn.Width(), expected.overburn);
        EXPECT_EQ(parts.free.Width(), expected.free);
        EXPECT_EQ(parts.endMarker, (LRectangle{300, 0, 302, 10}));
    }
}

TEST(CapacityBar, ShowsThreeColoursAndIsPaleUntilClicked)
{
    TestWindow window;
    window.AddScrollPaintControl(1, {}, {0, 0, 330, 20});
    LCapacityBar bar;
    bar.Attach(window, 1);
    bar.SetUsedFraction(1.05);
    const auto at = [&](int x) { return PixelOf(bar.GetView(), x, 10); };

    const LGuiColor pale = at(100);
    Driver(window).Click(1);
    // At 1.05 the overburn is 16 pixels wide and begins near x 300, so x 310 is inside it and x
    // 323 is in the free part.
    EXPECT_LT(at(100).red, pale.red);
    EXPECT_GT(at(100).blue, 2 * at(100).red);
    EXPECT_GT(at(310).red, 2 * at(310).blue);
    EXPECT_EQ(at(323), kWhite);
}

TEST(StatusBar, SharesItsWidthAmongItsParts)
{
    TestWindow window(640, 480);
    LStatusBar bar;
    bar.Create(window);
    EXPECT_EQ(window.GetControlRect(kStatusBarId), (PixelRect{0, 450, 640, 30}));

    // The numbers are right edges, not widths. The second edge, 50, lies left of the first, 100,
    // so part 1 is empty and part 2 runs from 100 to the bar's end at 700.
    bar.SetParts(std::array{100, 50, LStatusBar::kRestOfBar});
    window.LayoutBottomBar(700, 480);
    EXPECT_EQ(bar.GetPartRect(1).Width(), 0);
    EXPECT_EQ(bar.GetPartRect(2), (LRectangle{100, 0, 700, 30}));

    // Index 8 is dropped, while 3, just past the last of three parts, adds a fourth.
    bar.SetPartText("ignored", 8);
    bar.SetPartText("Ready", 3);
    EXPECT_EQ(bar.GetParts().size(), 4u);

    bar.GetParts()[2].command = 7;
    // x 99 still belongs to part 0, which has no command. x 100 is the first pixel of part 2.
    Driver(window).Click(kStatusBarId, {99, 10});
    Driver(window).Click(kStatusBarId, {100, 10});
    EXPECT_EQ(window.TakeCommands(), std::vector{7});
}

TEST(StatusBar, WritesInBlackOnGreyBelowALineOfTheFrameColour)
{
    TestWindow window(640, 480);
    LStatusBar bar;
    bar.Create(window);
    bar.SetPartText("Ready", 0);
    const QImage shot = Snapshot(bar.GetView());
    EXPECT_EQ(PixelOf(shot, 300, 15), (LGuiColor{200, 200, 200}));
    EXPECT_EQ(PixelOf(shot, 300, 0), window.IsActive() ? kWindowFrameColor : kLightGreyColor);

    // Smoothed letters may hold no pure black, so the darkest pixel just has to come near it.
    int darkest = 255;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < 100; ++x)
            darkest = std::min(darkest, int{PixelOf(shot, x, y).green});
    }
    EXPECT_LT(darkest, 40);
}

TEST(CommandLink, IsFramedInGreyAndShadedUnderThePointer)
{
    TestWindow window;
    window.AddCommandLinkButton(1, "Title", "Note");
    window.MoveControl(1, 10, 10, 200, 60);
    Driver user(window);
    const auto at = [&](int x, int y) { return PixelOf(Snapshot(user.Find(1)), x, y); };
    const LGuiColor background = at(5, 30);
    EXPECT_EQ(at(0, 30), kLightGreyColor);
    EXPECT_EQ(at(17, 22), (LGuiColor{64, 64, 64}));

    user.Hover(1, {100, 30});
    EXPECT_EQ(at(0, 30), kWindowFrameColor);
    EXPECT_EQ(at(5, 30), (LGuiColor{225, 225, 225}));
    user.Press(1, {100, 30});
    EXPECT_EQ(at(5, 30), (LGuiColor{200, 200, 200}));
    user.Release(1, {100, 30});
    // y 100 is below the link, which is 60 high, so the pointer has left it and the shading has to
    // go.
    user.Hover(1, {100, 100});
    EXPECT_EQ(at(5, 30), background);
    EXPECT_EQ(window.TakeCommands(), std::vector{1});
}

TEST(CommandLink, GrowsWithItsNoteAndPostsItsIdOncePerDoubleClick)
{
    TestWindow window;
    window.AddCommandLinkButton(1, "&Title", "");
    window.AddCommandLinkButton(2, "Title", std::string(120, 'w'));
    window.AddButton(3, "Title");
    // The ampersand is not measured as part of the title. A title alone is 21 + 34 = 55 high; the
    // note of 120 letters wraps into two lines of 14 and makes it 83. A plain button gives an
    // empty size.
    EXPECT_EQ(window.GetCommandLinkButtonSize(1),
              (PixelSize{LGuiFont::CreateScaled(1.25f).MeasureTextBlock("Title").width + 44, 21 + 34}));
    EXPECT_EQ(window.GetCommandLinkButtonSize(2), (PixelSize{496 + 44, 21 + 34 + 2 * 14}));
    EXPECT_EQ(window.GetCommandLinkButtonSize(3), PixelSize{});

    window.MoveControl(1, 10, 10, 200, 60);
    Driver user(window);
    user.DoubleClick(1, {20, 20});
    user.RightClick(1, {20, 20});
    EXPECT_EQ(window.TakeCommands(), std::vector{1});
    user.PressKey(' ');
    EXPECT_EQ(window.TakeCommands(), std::vector{1});
}

TEST(GlContext, IsHarmlessWithoutAContext)
{
    TestWindow window;
    GlContext gl;
    EXPECT_FALSE(gl.Attach(window, 1));
    EXPECT_FALSE(gl.MakeCurrent(true) || gl.MakeCurrentForView());
    gl.Flush();

    // Off screen there may be a context or not; either way the window takes it along.
    window.AddPaintControl(1);
    gl.Attach(window, 1);
    window.DestroyWindow();
    EXPECT_TRUE(Eventually([&] { return !gl.MakeCurrentForView(); }));
}

TEST(VideoPicture, ShowsTheNewestFrameOfAWorkerFittedOnBlack)
{
    // 1920 by 1080 in a width of 640 is 360 high, which leaves 60 above and below. 720 by 576 in a
    // height of 480 is 600 wide, which leaves 20 on either side.
    EXPECT_EQ(FitRectKeepAspect({640, 480}, {1920, 1080}), (LRectangle{0, 60, 640, 420}));
    EXPECT_EQ(FitRectKeepAspect({640, 480}, {720, 576}), (LRectangle{20, 0, 620, 480}));

    TestWindow window;
    window.AddScrollPaintControl(1, {}, {0, 0, 200, 200});
    LVideoPictureControl picture;
    picture.Attach(window, 1);
    EXPECT_EQ(PixelOf(picture.GetView(), 100, 100), kBlack);

    // Joining the thread before looking makes the red frame surely the last one put. At 64 by 32
    // it fills 200 by 100 in the middle of the square, so row 50 is its first and row 49 is still
    // black.
    std::thread([&] {
        for (const Argb color : {0xFF0000FF, 0xFFFF0000}) {
            LImageBuffer frame(ImagePixelFormat::Yuv420p, 64, 32);
            frame.Fill(color);
            picture.PutFrame(frame);
        }
    }).join();
    EXPECT_GT(PixelOf(picture.GetView(), 100, 50).red, 245);
    EXPECT_EQ(PixelOf(picture.GetView(), 100, 49), kBlack);

    window.MoveControl(1, 0, 0, 400, 200);
    EXPECT_GT(PixelOf(picture.GetView(), 399, 0).red, 245);
}

} // namespace
} // namespace tolvane
