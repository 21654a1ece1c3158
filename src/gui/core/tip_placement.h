// Where a tip stands beside what it points at, so that all of it is on the screen.
#pragma once

#include "gui/core/view.h"

#include <span>

namespace tolvane {

// Seen from the anchor.
enum class TipPlace { BelowRight, Below, BelowLeft, AboveRight, Above, AboveLeft, Right, Left };

struct TipShape {
    PixelSize body;
    int arrowSize = 0;
};

struct TipPlacement {
    PixelPoint anchor;
    TipPlace place = TipPlace::BelowRight;
};

PixelRect TipBody(const TipShape& shape, const TipPlacement& placement);
// The body together with its arrow.
PixelRect TipFrame(const TipShape& shape, const TipPlacement& placement);

// Keeps the current place for as long as it fits, so that a tip which follows the pointer does not jump about.
TipPlacement PlaceTipAtPoint(const TipShape& shape, PixelPoint point, TipPlace current, const PixelRect& screen);
// A side that leaves the rectangles to keep clear uncovered, such as the buttons that answer the control's window, wins
// over the sides before it.
TipPlacement PlaceTipAtControl(const TipShape& shape, const PixelRect& control, const PixelRect& screen,
                               std::span<const PixelRect> keepClear = {});

} // namespace tolvane
