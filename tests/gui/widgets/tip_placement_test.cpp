/*
 * Checks where a tip goes beside a control, in plain rectangles without a window.
 * PlaceTipAtControl picks the side, and TipFrame turns that placement into the frame compared
 * here. The sides are tried in the order below, above, left, right, and the middle of the control
 * is the last resort.
 */
#include "gui/core/tip_placement.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(TipPlacement, TakesTheFirstSideOfAControlThatHasRoom)
{
    constexpr PixelRect kScreen{0, 0, 800, 600};
    constexpr TipShape kShape{{200, 40}, 7};
    // The 7 is added on the side facing the control, giving 200 x 47 or 207 x 40. Below the first
    // control the frame starts at x = 350 - 100 = 250, centred on it. Below the third it would end
    // at 770 + 100 = 870, off the screen, so it goes left, to 750 - 207 = 543.
    const std::pair<PixelRect, PixelRect> cases[] = {
        {{300, 100, 100, 20}, {250, 120, 200, 47}}, // below
        {{300, 570, 100, 20}, {250, 523, 200, 47}}, // above
        {{750, 100, 40, 20}, {543, 90, 207, 40}},   // left
        {{10, 100, 40, 20}, {50, 90, 207, 40}},     // right
        {kScreen, {400, 300, 207, 47}},             // from the middle
        {{780, 580, 20, 20}, {583, 543, 207, 47}},  // from the middle, towards the screen
    };
    for (const auto& [control, frame] : cases)
        EXPECT_EQ(TipFrame(kShape, PlaceTipAtControl(kShape, control, kScreen)), frame)
            << control.x << ' ' << control.y;
}

TEST(TipPlacement, KeepsClearOfTheRectanglesGivenWhereAnotherSideHasRoom)
{
    constexpr PixelRect kScreen{0, 0, 800, 600};
    constexpr TipShape kShape{{200, 40}, 7};
    constexpr PixelRect kField{300, 100, 100, 20};
    constexpr PixelRect kButtons[] = {{280, 130, 60, 20}};
    // Below, the frame would span y 120 to 167 and cover the button at 130, so it moves above: 100
    // - 47 = 53.
    EXPECT_EQ(TipFrame(kShape, PlaceTipAtControl(kShape, kField, kScreen, kButtons)), (PixelRect{250, 53, 200, 47}));
    // With no side clear, the first side that fits.
    constexpr PixelRect kEverywhere[] = {{0, 0, 800, 600}};
    EXPECT_EQ(TipFrame(kShape, PlaceTipAtControl(kShape, kField, kScreen, kEverywhere)),
              (PixelRect{250, 120, 200, 47}));
}

} // namespace
} // namespace tolvane
