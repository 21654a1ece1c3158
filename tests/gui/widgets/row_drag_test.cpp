// Rows and tree items, dragged with a real pointer on the gallery's page of lists.
#include "tests/gui/support/desktop.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(RowDrag, DropsRowsAndTreeItemsUnlessEscapeIsPressed)
{
    constexpr int kRowHeight = 20;
    Desktop desktop;
    GalleryRun page = desktop.StartGallery("lists");
    const PixelRect client = desktop.ActiveWindowRect();
    // Points at the middle of a row, counted from 0: row 5 lies at client.y + 45 + 5 * 20, that is
    // 145 below the top of the client area.
    const auto row = [&](int index) { return PixelPoint{client.x + 150, client.y + 45 + index * kRowHeight}; };
    const auto item = [&](int index) { return PixelPoint{client.x + 500, client.y + 27 + index * kRowHeight}; };

    const auto moveTo = [&](PixelPoint point) {
        desktop.Xdotool({"mousemove", IntToString(point.x), IntToString(point.y)});
    };
    moveTo(row(0));
    desktop.Xdotool({"mousedown", "1"});
    moveTo(row(5));
    // Escape comes while the button is still down, so the release after it has no drag left to
    // drop.
    desktop.Xdotool({"key", "Escape", "mouseup", "1"});

    desktop.Drag(row(2), row(6));
    EXPECT_EQ(page.WaitFor("row"), "row 2 dropped before 6");
    EXPECT_EQ(std::ranges::count(page.Lines(), "drag ended"), 1);

    desktop.Drag(item(2), item(0));
    // The item's name looks like markup and has to come through as plain characters.
    EXPECT_EQ(page.WaitFor("<b>"), "<b>a&b dropped on Disc");
}

} // namespace
} // namespace tolvane
