/*
 * Tests the timeline in two layers: TimelineRange, which turns times into pixels and limits the
 * visible span, and LTimelineControl, which adds cursor, markers, menu and wheel. The fixture
 * listens to the control itself and writes each notification into one string, so a single
 * comparison covers both which calls came and in what order. Times are in milliseconds, and mouse
 * positions are relative to the control.
 */
#include "gui/controls/timeline_control.h"
#include "tests/gui/support/driver.h"
#include "tests/gui/support/pixels.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TimelineRange Showing(int64_t length, int64_t start, int64_t end)
{
    TimelineRange range;
    // The length comes first, because SetVisible cuts the span to it.
    range.SetLength(length);
    range.SetVisible(start, end);
    return range;
}

TEST(TimelineRange, ConvertsAndLimits)
{
    const TimelineRange range = Showing(100'000, 0, 100'000);
    // 50,000 of 100,000 over 499 pixels is 249.5 and becomes 250. Going back, 250 gives 50,100, so
    // a trip through pixels does not restore the time exactly.
    EXPECT_EQ(range.TimeToPixel(50'000, 499), 250);
    EXPECT_EQ(range.PixelToTime(250, 499), 50'100);
    // With 9 ms shown on 1000 pixels, this time lies 4,000,000,000 pixels out, more than a 32-bit
    // int holds. The result must still be to the right of the view and not wrap to a negative
    // number.
    EXPECT_GT(Showing(36'000'000, 0, 9).TimeToPixel(36'000'000, 1000), 1000);

    // Swapped ends are put in order, and a span under 9 ms is widened to 9. For 999 to 5000 the
    // end is cut to 1000 and the start moves back to 991.
    EXPECT_EQ(Showing(1000, 500, 100).GetVisible(), (TimeSpan{100, 500}));
    EXPECT_EQ(Showing(1000, 0, 3).GetVisible(), (TimeSpan{0, 9}));
    EXPECT_EQ(Showing(1000, 999, 5000).GetVisible(), (TimeSpan{991, 1000}));
    EXPECT_EQ(Showing(30'000, 0, 19'999).GetTickSpacing().label, 1000);
    EXPECT_EQ(Showing(30'000, 0, 20'000).GetTickSpacing().label, 10'000);

    EXPECT_EQ(FormatTimePosition(3'723'456, true), "1:02:03.456");
    // Digits beyond the tenths are cut off, not rounded, or this would show a full minute.
    EXPECT_EQ(FormatTimePosition(59'999, false), "0:00:59.9");
    EXPECT_EQ(FormatTimeTenths(-1500), "-0:00:01.5");
}

TEST(TimelineRange, FollowsATimeBySlidingOrByPages)
{
    const struct {
        int64_t time;
        bool slide;
        TimeSpan expected;
    } kCases[] = {{450, true, {400, 500}},   {550, true, {450, 550}}, {550, false, {550, 650}},
                  {950, false, {900, 1000}}, {350, true, {350, 450}}, {50, false, {0, 100}}};
    for (const auto& [time, slide, expected] : kCases) {
        TimelineRange range = Showing(1000, 400, 500);
        // Reveal reports whether the view moved; 450 is the one time already in it.
        EXPECT_EQ(range.Reveal(time, slide), time != 450);
        EXPECT_EQ(range.GetVisible(), expected) << time;
    }
}

// As low as in the chapter dialog, where the ticks reach up among the figures of the labels.
TEST(TimelinePaint, NoTickRunsThroughALabel)
{
    TestWindow window;
    window.AddScrollPaintControl(1, {}, {0, 0, 518, 25});
    LTimelineControl timeline;
    timeline.Attach(window, 1);
    timeline.SetLength(5000);
    timeline.SetVisibleRange(0, 5000);
    // The first label, "0:00:00.000", stands over the first ticks, a tenth of a second apart.
    const QImage painted = Driver(window).Find(1)->grab().toImage();
    for (int x = 4; x < 60; ++x) {
        for (int y = 1; y < 16; ++y)
            ASSERT_NE(FromQColor(painted.pixelColor(x, y)), (LGuiColor{140, 146, 154})) << x << ' ' << y;
    }
}

// A tenth of a second to the pixel.
class Timeline : public testing::Test, public LTimelineNotify {
protected:
    static constexpr int kId = 1;
    static constexpr int kOnRuler = 10;
    static constexpr int kInBand = 40;

    Timeline()
    {
        // With 601 pixels the last one, 600, stands for exactly 60,000, so the time at a pixel is
        // its x times 100.
        m_window.AddScrollPaintControl(kId, {}, {10, 10, 601, 50});
        m_timeline.Attach(m_window, kId);
        m_timeline.SetFlags({true, true, true});
        m_timeline.SetLength(60'000);
        m_timeline.SetVisibleRange(0, 60'000);
        // Set last, so that nothing from the setup above reaches the log.
        m_timeline.SetNotify(this);
    }

    void OnPressed() override { m_log += "press "; }
    void OnReleased() override { m_log += "release "; }
    void OnViewChanged(int) override { m_log += "view "; }
    // The cursor is read back from the control, so the log also shows that it was updated before
    // the call.
    void OnCursorSetByUser(int) override { m_log += std::to_string(m_timeline.GetCursor()) + " "; }
    void OnMarkerPressed(LTimelineMarker& marker) override { m_log += marker.name + " "; }
    void OnMarkerMoved(LTimelineMarker&, int64_t previous) override
    {
        m_log += "from " + std::to_string(previous) + " ";
    }
    void OnMarkerRemoving(LTimelineMarker& marker) override { m_log += "remove " + marker.name + " "; }

    TestWindow m_window;
    Driver m_user{m_window};
    LTimelineControl m_timeline;
    std::string m_log;
};

TEST_F(Timeline, TheCursorFollowsADragToWhereItEnds)
{
    // The drag ends outside the control, at 620 of 601 pixels and far below it. The cursor keeps
    // following and stops at the end, 60,000.
    m_user.Drag(kId, {100, kOnRuler}, {620, 200});
    EXPECT_TRUE(m_log.starts_with("press 10000 ") && m_log.ends_with(" 60000 release ")) << m_log;
    EXPECT_FALSE(m_timeline.HasMouseCapture());

    m_timeline.SetFlags({});
    // Without flags a click no longer moves the cursor, which would otherwise go to 10,000.
    m_user.Click(kId, {100, kOnRuler});
    EXPECT_EQ(m_timeline.GetCursor(), 60'000);
}

TEST_F(Timeline, TheNearerOfTwoMarkersIsDragged)
{
    // The markers stand at x 300 and 305, so a press at 301 takes the first. Its reference is read
    // after the second was added, so AddMarker must not move the markers it already holds.
    const LTimelineMarker& early = m_timeline.AddMarker("early", 30'000, kBlack);
    const LTimelineMarker& late = m_timeline.AddMarker("late", 30'500, kBlack);
    m_user.Drag(kId, {301, kInBand}, {200, kInBand});
    EXPECT_TRUE(m_log.starts_with("early from 30000 ")) << m_log;
    EXPECT_EQ(early.time, 20'000);
    EXPECT_EQ(late.time, 30'500);
    EXPECT_EQ(m_timeline.GetCursor(), 0);
}

TEST_F(Timeline, AClickPicksAMarkerWithoutMovingIt)
{
    const LTimelineMarker& marker = m_timeline.AddMarker("one", 30'000, kBlack);
    // The click is 3 pixels off the marker. Picking it must not pull it to the pointer, which
    // would make its time 30,300.
    m_user.Click(kId, {303, kInBand});
    EXPECT_EQ(marker.time, 30'000);
    EXPECT_EQ(m_log, "one ");
}

TEST_F(Timeline, TheMenuSetsAChapterOnTheRulerAndRemovesOneInTheBand)
{
    m_timeline.AddMarker("one", 30'000, kBlack);
    Script script;
    script.ChoosePopupItem("Set chapter...");
    m_user.RightClick(kId, {300, kOnRuler});
    EXPECT_EQ(m_timeline.GetContextMenuPosition(), 30'000);
    // A marker stands at this very time, but a click on the ruler does not select it.
    EXPECT_FALSE(m_timeline.GetSelectedMarker());

    script.ChoosePopupItem("Remove chapter");
    m_user.RightClick(kId, {304, kInBand});
    EXPECT_EQ(m_window.TakeCommands(), (std::vector{kCommandSetChapter, kCommandRemoveChapter}));
    // The menu just sends its command; the marker goes with this call. The second call finds
    // nothing selected and logs nothing.
    m_timeline.RemoveSelectedMarker();
    m_timeline.RemoveSelectedMarker();
    EXPECT_EQ(m_log, "remove one ");
    EXPECT_TRUE(m_timeline.GetMarkerList().empty());
}

TEST_F(Timeline, TheWheelZoomsAroundThePointerAndPans)
{
    const auto turn = [&](int across, int up) {
        TurnWheel(m_timeline.GetView(), {300, kOnRuler}, {across, up});
        return m_timeline.GetVisibleRange();
    };
    // One notch shortens the span to four fifths, 60,000 to 48,000. The pointer is in the middle,
    // at 30,000, so either end moves by 6000.
    EXPECT_EQ(turn(0, 1), (TimeSpan{6000, 54'000}));
    // A notch sideways shifts by a fifteenth of the span, 48,000 / 15 = 3200. Five more would
    // start at 25,200, but the view stops at 12,000, where its end meets the length.
    EXPECT_EQ(turn(1, 0), (TimeSpan{9200, 57'200}));
    EXPECT_EQ(turn(5, 0), (TimeSpan{12'000, 60'000}));
    EXPECT_EQ(turn(0, -9), (TimeSpan{0, 60'000}));
    EXPECT_EQ(m_log, "view view view view ");

    // Sixty such steps would bring the span far below a millisecond if the lower limit did not
    // hold it.
    for (int notch = 0; notch < 60; ++notch)
        turn(0, 1);
    EXPECT_LE(m_timeline.GetVisibleRange().end - m_timeline.GetVisibleRange().start, 10);
}

} // namespace
} // namespace tolvane
