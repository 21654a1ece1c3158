/*
 * Works out which edge or corner a resize moved by comparing the position and size of two
 * rectangles.
 */
#include "gui/core/resizable.h"

namespace tolvane {

SizingEdge FindSizingEdge(const PixelRect& before, const PixelRect& after)
{
    const bool left = after.x != before.x;
    const bool top = after.y != before.y;
    // A changed origin alone is no resize: going from x 10 to x 20 at equal size gives None.
    if (after.width == before.width && after.height == before.height)
        return SizingEdge::None;
    if (after.width == before.width)
        return top ? SizingEdge::Top : SizingEdge::Bottom;
    if (after.height == before.height)
        return left ? SizingEdge::Left : SizingEdge::Right;
    if (top)
        return left ? SizingEdge::TopLeft : SizingEdge::TopRight;
    return left ? SizingEdge::BottomLeft : SizingEdge::BottomRight;
}

} // namespace tolvane
