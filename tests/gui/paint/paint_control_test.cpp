/*
 * Sends simulated input to self-painting controls in a shown window, then checks the input they
 * logged and the pixels they show. A template over either control base turns input into short
 * strings, and its two subclasses add the painting. The fixture puts one such control into one
 * window and drives it by id. Taking the log also empties it, so a comparison covers only the
 * input since the last one.
 */
#include "base/format.h"
#include "base/text.h"
#include "gui/paint/scroll_paint_control.h"
#include "gui/paint/view_background.h"
#include "tests/gui/support/driver.h"
#include "tests/gui/support/pixels.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

constexpr int kId = 1;
constexpr LGuiColor kRed{255, 0, 0};

// Red all over, and keeps a log of its input.
template <class Base>
class Logging : public Base {
public:
    using Base::SetCornerRadius;

    LStringList TakeLog() { return std::exchange(m_log, {}); }

    std::function<void()> onPress = [] {};

protected:
    void OnLButtonDown(int x, int y) override
    {
        // Logged first, because m_log may be gone once the action has run.
        Log("down", x, y);
        // The local copy keeps the closure alive when the action destroys onPress along with the
        // control.
        const auto action = onPress; // it may delete this control
        action();
    }
    void OnLButtonDblClk(int x, int y) override { Log("double", x, y); }
    void OnLButtonUp(int x, int y) override { Log("up", x, y); }
    void OnRButtonDown(int x, int y) override { Log("right", x, y); }
    void OnMouseWheel(int, int, int delta) override { Log("wheel", 0, delta); }
    void OnMouseHWheel(int, int, int delta) override { Log("wheel", delta, 0); }
    void OnMouseMove(int x, int y) override
    {
        // Moves inside are left out, so a logged move proves that the pointer was followed beyond
        // the edge.
        if (!this->GetBounds().Contains(x, y))
            Log("outside", x, y);
    }
    bool OnChar(char character) override
    {
        m_log.emplace_back(1, character);
        return true;
    }

private:
    void Log(const char* what, int x, int y) { m_log.push_back(FormatString("%s %d,%d", what, x, y)); }

    LStringList m_log;
};

class Plain : public Logging<LPaintControl> {
    void Paint(LPaintContext& context) override { context.FillRect(kRed, GetBounds()); }
};

// 1000 pixels high, with a red band from 500 to 510.
class Tall : public Logging<LScrollPaintControl> {
    LSize PaintContents(LPaintContext& context) override
    {
        context.FillRect(kWhite, context.GetBoundsRect());
        // The band stands still in the content, so it moves up by the scroll position: at 480 it
        // fills rows 20 to 30.
        context.FillRect(kRed, LRectangle{0, 500, 100, 510}.Moved(0, -GetScrollY()));
        return {context.GetSize().width, 1000};
    }
};

class PaintControl : public testing::Test {
protected:
    PaintControl()
    {
        m_window.AddScrollPaintControl(kId, {}, {50, 50, 100, 40});
        m_control->Attach(m_window, kId);
    }

    TestWindow m_window;
    Driver m_user{m_window};
    // Declared last, so it is destroyed before the window it is attached to. A pointer lets a test
    // delete it early.
    std::unique_ptr<Plain> m_control = std::make_unique<Plain>();
};

TEST_F(PaintControl, GetsClicksWheelAndKeysInItsOwnCoordinates)
{
    // The second press of a double click arrives as "double" in place of a second "down".
    m_user.DoubleClick(kId, {3, 4});
    m_user.RightClick(kId, {5, 6});
    TurnWheel(m_control->GetView(), {1, 1}, {0, -1});
    TurnWheel(m_control->GetView(), {1, 1}, {2, 0});
    m_user.Type("k");
    EXPECT_EQ(m_control->TakeLog(), (LStringList{"down 3,4", "up 3,4", "double 3,4", "up 3,4", "right 5,6",
                                                 "wheel 0,-8", "wheel 16,0", "k"}));

    m_window.EnableControl(kId, false);
    m_user.Click(kId);
    EXPECT_EQ(m_control->TakeLog(), LStringList{});
}

TEST_F(PaintControl, FollowsThePointerOutsideOnlyWhileItHasTheCapture)
{
    m_window.AddPushButton(2, "Other", 200, 50, 80, 20);
    // The drag moves through (2, 10), which is inside, to (-6, 10). Without capture that last move
    // is not delivered, but the release is.
    m_user.Drag(kId, {10, 10}, {-6, 10});
    EXPECT_EQ(m_control->TakeLog(), (LStringList{"down 10,10", "up -6,10"}));

    m_control->CaptureMouse();
    m_user.Drag(kId, {10, 10}, {-6, 10});
    EXPECT_EQ(m_control->TakeLog(), (LStringList{"down 10,10", "outside -6,10", "up -6,10"}));
    // The button stands at (200, 50) and the control at (50, 50), so (1, 1) in the button is (151,
    // 1) in the control, which still has the capture.
    m_user.Click(2, {1, 1});
    EXPECT_EQ(m_control->TakeLog().back(), "up 151,1");
    EXPECT_EQ(m_window.TakeCommands(), std::vector<int>{});

    // Another window becoming active ends the capture, so the next click reaches the button.
    const TestWindow another;
    EXPECT_FALSE(m_control->HasMouseCapture());
    m_user.Click(2);
    EXPECT_EQ(m_window.TakeCommands(), std::vector{2});
}

TEST_F(PaintControl, DimsAndClipsOverTheWindowsBackground)
{
    const ViewHandle view = m_control->GetView();
    auto background = std::make_unique<LViewBackground>();
    background->Attach(m_window);
    background->SetColor(kBlack);
    m_control->SetCornerRadius(8);
    EXPECT_EQ(PixelOf(view, 50, 20), kRed);
    // The corner's arc is centred on (8, 8). The point (1, 1) is almost 10 pixels from there,
    // beyond the radius of 8, so the background shows.
    EXPECT_EQ(PixelOf(view, 1, 1), kBlack);

    m_window.EnableControl(kId, false);
    // Half of red 255 over black gives about 128.
    EXPECT_NEAR(PixelOf(view, 50, 20).red, 128, 2);

    background.reset();
    m_control->Detach();
    EXPECT_EQ(PixelOf(view, 50, 20), GetSystemColor(SystemColor::Window));
}

TEST_F(PaintControl, MayBeDeletedWithItsWindowInsideItsOwnHandler)
{
    m_control->onPress = [&] {
        m_control->CaptureMouse();
        m_window.DestroyWindow();
        EXPECT_FALSE(m_control->IsAttached());
        EXPECT_EQ(m_control->GetWidth(), 0);
        // From here on only the copied closure is alive, not the control whose handler is running.
        m_control.reset();
    };
    m_user.Click(kId);
    EXPECT_FALSE(m_control);
}

TEST_F(PaintControl, AScrollingOnePaintsAndHearsInItsVisiblePart)
{
    Tall tall;
    tall.Attach(m_window, kId);
    EXPECT_FALSE(tall.IsAttached());

    m_window.AddScrollPaintControl(2, {.verticalScroller = true}, {200, 0, 200, 200});
    tall.Attach(m_window, 2);
    EXPECT_TRUE(tall.IsVerticalScrollerShown());
    EXPECT_EQ(tall.GetContentSize(), (LSize{tall.GetWidth(), 1000}));

    tall.ScrollTo(480);
    EXPECT_EQ(PixelOf(m_window.GetControlHandle(2), 50, 25), kRed);
    m_user.Click(2, {11, 21}); // inside a frame of one pixel
    // Row 20 of the visible part is logged, not row 500 of the content.
    EXPECT_EQ(tall.TakeLog().front(), "down 10,20");

    // Less the frame, 1098 rows are visible. That holds all 1000, so the scroller goes.
    m_window.MoveControl(2, 200, 0, 200, 1100);
    EXPECT_FALSE(tall.IsVerticalScrollerShown());
    EXPECT_EQ(tall.GetVisibleSize(), (LSize{198, 1098}));
}

TEST(MouseWheel, FractionsOfANotchAddUp)
{
    TestWindow window;
    window.AddScrollPaintControl(kId, {}, {0, 0, 100, 40});
    Plain control;
    control.Attach(window, kId);
    // A notch is 120 units, so 15 turns of 15 make 225: one whole notch, logged once as 8, and 105
    // units that are not reported yet.
    for (int eighth = 0; eighth < 15; ++eighth) {
        QWheelEvent event({}, {}, {}, {0, -15}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control.GetView(), &event);
    }
    EXPECT_EQ(control.TakeLog(), LStringList{"wheel 0,-8"});
}

} // namespace
} // namespace tolvane
