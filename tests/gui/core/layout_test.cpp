/*
 * Checks the pixel arithmetic of layout tables with controls that already exist in a window, so a
 * table only moves, hides or shows them. A test fills the table, calls Arrange with a size and
 * reads the rectangles back from the window. Arranging one table at several widths shows that
 * folding and hiding are decided anew each time. Two plain tests cover text heights and the
 * detection of a dragged edge.
 */
#include "gui/core/resizable.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class Layout : public testing::Test {
protected:
    Layout()
    {
        for (const int id : {1, 2, 3, kCommandOk, kCommandCancel, kCommandHelp})
            window.AddPaintControl(id);
    }

    void Arrange(int width, int height) { table.Arrange(window, {0, 0, width, height}); }
    PixelRect Rect(int id) const { return window.GetControlRect(id); }

    TestWindow window;
    LGUILayoutTable table;
};

TEST_F(Layout, SurplusIsSharedByWeightAndEndsOnTheLastPixel)
{
    for (const int id : {1, 2})
        table.AddControl(id, {.minWidth = 10, .minHeight = 5, .weightX = 100});
    table.AddControl(3, {.minWidth = 10,
                         .minHeight = 2,
                         .weightX = 100,
                         .alignX = CellAlign::End,
                         .alignY = CellAlign::Center,
                         .maxWidth = 11});
    // The minimum widths take 30 of 40 pixels and the other 10 are split by weight, which puts the
    // column edges at 13, 26 and 40. The third cell is 14 wide but its control at most 11, so at
    // the end it starts at 40 - 11 = 29. The surplus height goes unused, as no row has a weight.
    Arrange(40, 50);
    EXPECT_EQ(Rect(1), (PixelRect{0, 0, 13, 5}));
    EXPECT_EQ(Rect(2), (PixelRect{13, 0, 13, 5}));
    EXPECT_EQ(Rect(3), (PixelRect{29, 1, 11, 2}));
}

TEST_F(Layout, ASpanningCellWidensOnlyItsLastColumnAndAHiddenOneNothing)
{
    EXPECT_EQ(table.MeasureSize(), PixelSize{});
    table.AddControlRow(1, {.minWidth = 100, .minHeight = 10, .columnSpan = 2});
    table.AddControl(2, {.minWidth = 30, .minHeight = 10});
    table.AddControl(3, {.minWidth = 20, .minHeight = 10, .weightX = 100});
    table.AddSpacerRow(500).visible = false;
    // The second row needs 30 + 20 = 50 pixels and the spanning cell 100, so the last column grows
    // by the missing 50 to 70. The hidden spacer adds nothing.
    EXPECT_EQ(table.MeasureSize(), (PixelSize{100, 20}));
    Arrange(100, 20);
    EXPECT_EQ(Rect(3), (PixelRect{30, 10, 70, 10}));
}

TEST_F(Layout, APairFoldsOnlyWhenItDoesNotFit)
{
    table.AddControlPairRow(1, {.minWidth = 200, .minHeight = 21}, 2,
                            {.minWidth = 200, .minHeight = 21, .weightX = 100}, kLeastDetail);
    // The pair needs 200 + 10 + 200 = 410 pixels. It stays side by side at 450 and folds at 400,
    // where the second control gets a row of its own.
    Arrange(450, 100);
    EXPECT_EQ(Rect(2), (PixelRect{210, 1, 240, 21}));
    Arrange(400, 100);
    EXPECT_EQ(Rect(2), (PixelRect{0, 32, 400, 21}));
}

TEST_F(Layout, AColumnWithALevelGoesAndComesBack)
{
    table.AddControl(1, {.minWidth = 400, .weightX = 100});
    table.AddControl(2, {.minWidth = 400});
    // Columns count from 0, so this is the one with control 2. Both need 800 pixels: at 700 it is
    // hidden and control 1 takes everything, at 900 it returns and control 1 gets the spare 100.
    table.GetColumn(1).level = 1.0;
    Arrange(700, 10);
    EXPECT_FALSE(window.IsControlVisible(2));
    EXPECT_EQ(Rect(1).width, 700);
    Arrange(900, 10);
    EXPECT_TRUE(window.IsControlVisible(2));
    EXPECT_EQ(Rect(1).width, 500);
}

TEST_F(Layout, AFramedTableKeepsItsRowsInsideTheFrame)
{
    LGUILayoutControlTable& group = table.AddControlTable(1);
    group.AddControlRow(2, {.minWidth = 50, .minHeight = 20, .weightX = 100});
    group.Finish();
    Arrange(200, 300);
    // The frame takes 14 pixels at each side and at the bottom and 22 at the top, so the height is
    // 22 + 20 + 14 = 56.
    EXPECT_EQ(Rect(1), (PixelRect{0, 0, 200, 56}));
    EXPECT_EQ(Rect(2), (PixelRect{14, 22, 172, 20}));
}

TEST_F(Layout, TheButtonRowKeepsHelpLeftAndOkRightAtEveryWidth)
{
    table.AddStandardButtonRow();
    EXPECT_EQ(table.MeasureSize(), (PixelSize{480, 53}));
    // The second width is below the measured 480, yet the buttons keep their places from the
    // edges. At 300, Cancel starts at 82, clear of Help, which ends at 37.
    for (const int width : {800, 300}) {
        Arrange(width, 53);
        EXPECT_EQ(Rect(kCommandHelp), (PixelRect{16, 16, 21, 21}));
        EXPECT_EQ(Rect(kCommandCancel), (PixelRect{width - 218, 16, 96, 21}));
        EXPECT_EQ(Rect(kCommandOk), (PixelRect{width - 112, 16, 96, 21}));
    }
}

TEST(Measures, AWrappedTextIsAsHighAsItsLines)
{
    const int width = LWindow::GetTextWidth("one two");
    EXPECT_EQ(LWindow::GetWrappedTextHeight("", width), 0);
    EXPECT_EQ(LWindow::GetWrappedTextHeight("one two", width), 21);
    // Two pixels less than the text needs force a second line. Each further line adds 17 pixels:
    // 21, 38 and, with the blank line counted, 55.
    EXPECT_EQ(LWindow::GetWrappedTextHeight("one two", width - 2), 38);
    EXPECT_EQ(LWindow::GetWrappedTextHeight("one\n\ntwo", width), 55);
}

TEST(Resizing, TellsWhichEdgeWasDragged)
{
    const PixelRect before{100, 100, 50, 50};
    // Compares edges, not positions: the right and bottom edges stay at 150 here, so only left and
    // top have moved.
    EXPECT_EQ(FindSizingEdge(before, {90, 90, 60, 60}), SizingEdge::TopLeft);
    EXPECT_EQ(FindSizingEdge(before, {90, 100, 60, 60}), SizingEdge::BottomLeft);
    EXPECT_EQ(FindSizingEdge(before, {100, 100, 60, 50}), SizingEdge::Right);
}

TEST_F(Layout, ACloneFoldsAsItsOriginalDidAndOutlivesIt)
{
    table.AddControlPairRow(1, {.minWidth = 150, .minHeight = 20}, 2, {.minWidth = 150, .minHeight = 20}, 0.3);
    table.AddStandardButtonRow();
    Arrange(240, 200);
    const std::vector folded{Rect(1), Rect(2), Rect(kCommandOk)};
    // Moves the controls away from their folded places, so that the clone has to put them back
    // itself.
    Arrange(600, 200);

    const auto clone = table.Clone();
    // The original is emptied before the clone is used, so the clone cannot depend on its rows.
    table.Reset();
    clone->Arrange(window, {0, 0, 240, 200});
    EXPECT_EQ((std::vector{Rect(1), Rect(2), Rect(kCommandOk)}), folded);
}

} // namespace
} // namespace tolvane
