/*
 * Runs gallery pages as separate programs and works them with real mouse and keyboard input
 * through xdotool. Positions are given in a page's client area and turned into screen points from
 * the active window, so it matters which window is active when At is called. Results come back as
 * the lines a page reports, which WaitFor takes in order, or as pixels of a screenshot.
 */
#include "tests/gui/support/desktop.h"
#include "tests/gui/support/driver.h"
#include "tests/support/files.h"

#include <gmock/gmock.h>

#include <QImage>

namespace tolvane {
namespace {

enum XButton { kRight = 3, kWheelUp = 4 };

class CompositeControls : public testing::Test {
protected:
    // From the active window's client area to the screen.
    PixelPoint At(int x, int y) const
    {
        const PixelRect window = desktop.ActiveWindowRect();
        return {window.x + x, window.y + y};
    }

    bool ScreenTurnsGreenAt(PixelPoint point) const
    {
        const std::string path = test::TestPath("screen.png");
        // Painting happens in another process, so a new screenshot is taken on each try until the
        // pixel is pure green.
        return Eventually([&] {
            desktop.SaveScreenshot(path);
            return QImage(path.c_str()).pixelColor(point.x, point.y) == Qt::green;
        });
    }

    Desktop desktop;
};

TEST_F(CompositeControls, TheToolBarAndTheCommandLinksAnswerMouseAndKeyboard)
{
    GalleryRun page = desktop.StartGallery("ribbon");
    desktop.Click(At(130, 14));
    EXPECT_EQ(page.WaitFor("command"), "command 4001");
    desktop.Click(At(200, 55));
    EXPECT_EQ(page.WaitFor("command"), "command 102");

    desktop.Click(At(682, 13), kRight);
    desktop.Xdotool({"key", "Down", "Right", "Up", "Return"});
    EXPECT_EQ(page.WaitFor("command"), "command 9301");

    desktop.Click(At(200, 240));
    EXPECT_EQ(page.WaitFor("command"), "command 20");
    // The click left the keyboard on the first link, so Tab moves to the next and space presses
    // it.
    desktop.Xdotool({"key", "Tab", "space"});
    EXPECT_EQ(page.WaitFor("command"), "command 21");
}

TEST_F(CompositeControls, TheToolBarGivesWayToItsTabsAndThenToTheWindow)
{
    GalleryRun page = desktop.StartGallery("ribbon");
    // With --sync, xdotool returns only after the size has changed, so the next At reads the new
    // rectangle.
    desktop.Xdotool({"getactivewindow", "windowsize", "--sync", "300", "400"});

    // The share menu is still offered where the icons were, and only brings them back.
    desktop.Click(At(260, 13), kRight);
    desktop.Xdotool({"key", "Down", "Right", "Up", "Return"});
    EXPECT_EQ(page.WaitFor("command"), "command 9302");

    // What no longer fits is in the menu of the button at the right end.
    desktop.Click(At(288, 55));
    desktop.Xdotool({"key", "Up", "Return"});
    EXPECT_EQ(page.WaitFor("command"), "command 98");
}

TEST_F(CompositeControls, TheSavePanelAsksBeforeReplacingAFile)
{
    const std::string existing = test::WriteTestFile("discs/Holiday.iso", "");
    GalleryRun page = desktop.StartGallery("ribbon");
    desktop.Click(At(348, 55));
    ASSERT_TRUE(desktop.AnswerWindow("Choose", existing));
    ASSERT_TRUE(desktop.WaitForActiveWindow("Tolvane"));
    // Escape at the question leads back to the panel, and Return there must ask again. Only then
    // does Tab move to the other button, which space presses to accept the replacement.
    ASSERT_TRUE(desktop.Press({"Escape"}, "Choose"));
    ASSERT_TRUE(desktop.Press({"Return"}, "Tolvane"));
    desktop.Xdotool({"key", "Tab", "space"});
    EXPECT_EQ(page.WaitFor("save"), "save " + existing);
}

TEST_F(CompositeControls, TheSavePanelTakesATypedPath)
{
    GalleryRun page = desktop.StartGallery("ribbon");
    desktop.Click(At(210, 14));
    desktop.Click(At(40, 55));
    // No such file exists, so no question comes, and the upper-case extension must return as typed
    // with nothing appended.
    ASSERT_TRUE(desktop.AnswerWindow("Choose", test::TestPath("disc.ISO")));
    EXPECT_EQ(page.WaitFor("save"), "save " + test::TestPath("disc.ISO"));
}

TEST_F(CompositeControls, TheGridTakesArrowsAndTyping)
{
    GalleryRun page = desktop.StartGallery("video");
    desktop.Click(At(60, 60));
    const auto first = page.WaitFor("selected");
    desktop.Xdotool({"key", "Down", "Up"});
    // Down and Up give a report each: the first must differ from the clicked cell, the second must
    // match it again.
    EXPECT_NE(page.WaitFor("selected"), first);
    EXPECT_EQ(page.WaitFor("selected"), first);
    desktop.Xdotool({"type", "ej"});
    EXPECT_TRUE(page.WaitFor("selected eject"));
}

TEST_F(CompositeControls, TheTimelineTracksZoomsAndSetsChapters)
{
    GalleryRun page = desktop.StartGallery("video");
    // The timeline starts at x = 16 and shows 10 pixels a second: letting go at 300 means 30 s,
    // and the click at 120 below means 12 s. The height at which the drag ends does not matter.
    desktop.Drag(At(16 + 100, 452), At(16 + 300, 300));
    EXPECT_EQ(page.WaitFor("cursor"), "cursor 0:00:30.000");

    desktop.Click(At(16 + 120, 452), kRight);
    desktop.Xdotool({"key", "Down", "Return"});
    EXPECT_EQ(page.WaitFor("marker"), "marker 0:00:12.000");

    // Zooming in over 30 s moves the start of the view from 0 to 5.376 s.
    desktop.Click(At(16 + 300, 452), kWheelUp);
    EXPECT_EQ(page.WaitFor("view"), "view from 0:00:05.376");
}

TEST_F(CompositeControls, TheWizardRunsItsJob)
{
    GalleryRun page = desktop.StartGallery("wizard");
    desktop.Click(At(60, 26));
    // Each page is awaited before the next Return, which could otherwise reach the wrong window or
    // page.
    ASSERT_TRUE(page.WaitFor("Press Next") && desktop.WaitForActiveWindow("Copy Wizard"));
    desktop.Xdotool({"key", "Return"});
    ASSERT_TRUE(page.WaitFor("All files"));
    desktop.Xdotool({"key", "Return"});
    EXPECT_TRUE(page.WaitFor("finished"));
}

TEST_F(CompositeControls, OpenGlPaintsItsControlAtEverySize)
{
    GalleryRun page = desktop.StartGallery("opengl");
    EXPECT_TRUE(ScreenTurnsGreenAt(At(100, 60)));
    desktop.Xdotool({"getactivewindow", "windowsize", "--sync", "400", "300"});
    // This point is 20 pixels from the far corner of the resized window, so painting must reach
    // the new edges.
    EXPECT_TRUE(ScreenTurnsGreenAt(At(380, 280)));
}

TEST_F(CompositeControls, FilesDraggedFromAnotherProgramArrive)
{
    GalleryRun target = desktop.StartGallery("ribbon");
    // Must be taken before the second page starts, because At then measures from that page's
    // window.
    const PixelPoint overALink = At(60, 240);
    GalleryRun source = desktop.StartGallery("opengl");
    desktop.Drag(At(100, 60), overALink);
    EXPECT_EQ(target.WaitFor("file"), "file /music/A Song.mp3");
}

} // namespace
} // namespace tolvane
