/*
 * Computes where a tip's body and frame lie for a given anchor and side, and picks a placement
 * whose frame fits the screen. SidesOf turns a place into one sign per axis, and StartOf applies
 * that sign in the same way to both axes. The two placing functions go through candidates in order
 * of preference and take the first that passes; PlaceTipAtControl falls back on PlaceTipAtPoint.
 */
#include "gui/core/tip_placement.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace tolvane {
namespace {

// On which side of the anchor the tip lies along each axis: before it (-1), centred on it (0) or after it (1).
PixelPoint SidesOf(TipPlace place)
{
    // Indexed by the enum's value, so the entries must stay in the order of TipPlace.
    constexpr PixelPoint kSides[] = {{1, 1}, {0, 1}, {-1, 1}, {1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}};
    return kSides[static_cast<int>(place)];
}

int StartOf(int anchor, int length, int side)
{
    // For an anchor at 100 and a length of 40, side 1 starts at 100, side 0 at 80 and side -1 at
    // 60.
    return anchor - length * (1 - side) / 2;
}

bool Fits(const TipShape& shape, const TipPlacement& placement, const PixelRect& screen)
{
    const PixelRect frame = TipFrame(shape, placement);
    return frame.x >= screen.x && frame.y >= screen.y && frame.Right() <= screen.Right() &&
           frame.Bottom() <= screen.Bottom();
}

bool Overlap(const PixelRect& a, const PixelRect& b)
{
    // The comparisons are strict, so rectangles that merely touch do not overlap.
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

bool Covers(const TipShape& shape, const TipPlacement& placement, std::span<const PixelRect> rects)
{
    const PixelRect frame = TipFrame(shape, placement);
    return std::any_of(rects.begin(), rects.end(), [&](const PixelRect& rect) { return Overlap(frame, rect); });
}

} // namespace

PixelRect TipBody(const TipShape& shape, const TipPlacement& placement)
{
    const PixelPoint side = SidesOf(placement.place);
    // The body is moved away from the anchor by the arrow's size, while the frame starts at the
    // anchor. With anchor 100, arrow 8, width 40 and side 1, the body starts at 108 and the frame
    // spans 100 to 148.
    return {StartOf(placement.anchor.x + side.x * shape.arrowSize, shape.body.width, side.x),
            StartOf(placement.anchor.y + side.y * shape.arrowSize, shape.body.height, side.y), shape.body.width,
            shape.body.height};
}

PixelRect TipFrame(const TipShape& shape, const TipPlacement& placement)
{
    const PixelPoint side = SidesOf(placement.place);
    const int width = shape.body.width + std::abs(side.x) * shape.arrowSize;
    const int height = shape.body.height + std::abs(side.y) * shape.arrowSize;
    return {StartOf(placement.anchor.x, width, side.x), StartOf(placement.anchor.y, height, side.y), width, height};
}

TipPlacement PlaceTipAtPoint(const TipShape& shape, PixelPoint point, TipPlace current, const PixelRect& screen)
{
    using enum TipPlace;
    // Right and Left are tried only when one of them is the current place.
    for (const TipPlace place : {current, BelowRight, Below, BelowLeft, AboveRight, Above, AboveLeft}) {
        if (Fits(shape, {point, place}, screen))
            return {point, place};
    }
    // Nothing fits, so the tip may run off the screen here.
    return {point, BelowRight};
}

TipPlacement PlaceTipAtControl(const TipShape& shape, const PixelRect& control, const PixelRect& screen,
                               std::span<const PixelRect> keepClear)
{
    const PixelPoint centre{control.x + control.width / 2, control.y + control.height / 2};
    const TipPlacement candidates[] = {{{centre.x, control.Bottom()}, TipPlace::Below},
                                       {{centre.x, control.y}, TipPlace::Above},
                                       {{control.x, centre.y}, TipPlace::Left},
                                       {{control.Right(), centre.y}, TipPlace::Right}};
    // The first round demands that the given rectangles stay uncovered; the second gives that up
    // but still demands a fit.
    for (const bool mustKeepClear : {true, false}) {
        for (const TipPlacement& candidate : candidates) {
            if (Fits(shape, candidate, screen) && !(mustKeepClear && Covers(shape, candidate, keepClear)))
                return candidate;
        }
    }
    return PlaceTipAtPoint(shape, centre, TipPlace::BelowRight, screen);
}

} // namespace tolvane
