/*
 * Tests whole windows under a real window manager: dialogs, shortcuts, help, context menus, saved
 * placement and modality. Each test starts a gallery page as its own program, sends it keys and
 * clicks, and reads the lines it reports. A second WaitFor for the same text waits for a second
 * report, which is how repeated events are told apart.
 */
#include "tests/gui/support/desktop.h"
#include "tests/gui/support/driver.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

class OnADesktop : public testing::Test {
protected:
    // The close box of the window manager's title bar.
    void ClickCloseBox() const
    {
        const PixelRect window = desktop.ActiveWindowRect();
        // The rectangle excludes the title bar, so 10 pixels above its top lands in the bar.
        desktop.Click({window.Right() - 8, window.y - 10});
    }

    Desktop desktop;
};

TEST_F(OnADesktop, ADialogCanRefuseEveryCancelAndReturnCommitsItsEdit)
{
    GalleryRun page = desktop.StartGallery("windows");
    desktop.Xdotool({"key", "F2"});
    ASSERT_TRUE(page.WaitFor("form active"));

    desktop.Xdotool({"key", "Escape"});
    ASSERT_TRUE(page.WaitFor("refused"));
    ClickCloseBox();
    ASSERT_TRUE(page.WaitFor("refused"));

    desktop.Xdotool({"type", "Holiday"});
    desktop.Xdotool({"key", "Return"});
    EXPECT_EQ(page.WaitFor("accepted"), "accepted Holiday");
    EXPECT_TRUE(page.WaitFor("form 1"));
}

TEST_F(OnADesktop, CtrlXCutsInATextFieldAndIsACommandElsewhere)
{
    GalleryRun page = desktop.StartGallery("windows");
    // The field goes from "ab" to empty by the cut, then "c", then "cab" by the paste. Tab leaves
    // the field, so only the second ctrl+x may arrive as command 1.
    desktop.Xdotool({"key", "a", "b", "ctrl+a", "ctrl+x", "c", "ctrl+v", "Tab", "ctrl+x", "ctrl+w"});
    EXPECT_EQ(page.WaitFor("name"), "name cab");
    EXPECT_THAT(page.Lines(), testing::Contains("command 1").Times(1));
}

TEST_F(OnADesktop, F1BringsTheHelpOfTheWindowThatHasTheKeyboard)
{
    GalleryRun page = desktop.StartGallery("windows");
    desktop.Xdotool({"key", "F1", "ctrl+shift+slash"});
    EXPECT_TRUE(page.WaitFor("help page"));
    EXPECT_TRUE(page.WaitFor("help page"));
    ASSERT_TRUE(desktop.Press({"F2"}, "Form"));
    desktop.Xdotool({"key", "F1"});
    EXPECT_TRUE(page.WaitFor("help form"));
}

TEST_F(OnADesktop, TheMenuKeyAndShiftF10OpenTheMenuAtTheSelectedRowNotAtThePointer)
{
    struct Case {
        PixelPoint row; // in the client area: a row of the list, then one of the tree
        const char* key;
    };
    GalleryRun page = desktop.StartGallery("lists");
    const PixelRect window = desktop.ActiveWindowRect();
    for (const Case& each : {Case{{60, 166}, "Menu"}, Case{{450, 46}, "shift+F10"}}) {
        const PixelPoint row{window.x + each.row.x, window.y + each.row.y};
        desktop.Click(row);
        // The pointer is parked far from the row before the key is pressed, so a menu opened at
        // the pointer would miss the limits below.
        desktop.Xdotool({"mousemove", "1590", "990", "key", each.key});
        std::optional<PixelRect> menu;
        ASSERT_TRUE(Eventually([&] { return (menu = desktop.OpenMenuRect()).has_value(); })) << each.key;
        EXPECT_LT(std::abs(menu->y - row.y), 30) << each.key;
        EXPECT_LT(std::abs(menu->x - row.x), 100) << each.key;
        desktop.Xdotool({"key", "Down", "Return"});
        EXPECT_EQ(page.WaitFor("command"), "command 502");
    }
}

TEST_F(OnADesktop, APlacementComesBackTheSameThreeTimesRunning)
{
    PixelRect placed;
    // Start 0 sets the placement and the next three must find it unchanged. An error of a frame's
    // width, added at each save or restore, would show here.
    for (int start = 0; start <= 3; ++start) {
        GalleryRun page = desktop.StartGallery("windows");
        if (start == 0) {
            desktop.Xdotool(
                {"getactivewindow", "windowsize", "--sync", "613", "377", "windowmove", "--sync", "321", "123"});
            // Read back rather than assumed to be at 321, 123, since the window manager may count
            // its frame in the position.
            placed = desktop.ActiveWindowRect();
            ASSERT_EQ(placed.width, 613);
        }
        EXPECT_EQ(desktop.ActiveWindowRect(), placed) << "start " << start;
        ClickCloseBox();
        ASSERT_TRUE(page.WaitFor("closed"));
    }
}

TEST_F(OnADesktop, AProgressWindowBlocksItsParentAndCancels)
{
    GalleryRun page = desktop.StartGallery("windows");
    // Taken before F5, after which the active window is the progress window.
    const PixelRect parent = desktop.ActiveWindowRect();
    ASSERT_TRUE(desktop.Press({"F5"}, "Burning"));
    const PixelRect progress = desktop.ActiveWindowRect();

    desktop.Click({parent.x + 20, parent.y + 45}); // the toolbar's "Form"
    desktop.Click({progress.Right() - 60, progress.Bottom() - 26});
    EXPECT_EQ(page.WaitFor("job"), "job 1");
    // Checked once the job has ended, so the click on the blocked parent has had time to show an
    // effect.
    EXPECT_THAT(page.Lines(), testing::Not(testing::Contains("form active")));
}

} // namespace
} // namespace tolvane
