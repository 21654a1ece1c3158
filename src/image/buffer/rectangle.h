// Points, sizes and rectangles in whole pixels. The origin is the top-left corner and y grows downwards.
#pragma once

#include <algorithm>

namespace tolvane {

struct LPoint {
    int x = 0;
    int y = 0;

    friend constexpr bool operator==(const LPoint&, const LPoint&) = default;
};

struct LSize {
    int width = 0;
    int height = 0;

    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }

    friend constexpr bool operator==(const LSize&, const LSize&) = default;
};

// The right and bottom edges are exclusive.
struct LRectangle {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr LRectangle FromSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }
    static constexpr LRectangle FromSize(LSize size) { return {0, 0, size.width, size.height}; }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr LSize Size() const { return {Width(), Height()}; }
    constexpr LPoint TopLeft() const { return {left, top}; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }

    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr bool Contains(LPoint point) const { return Contains(point.x, point.y); }

    constexpr LRectangle Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }

    // Grown on every side; negative amounts shrink it.
    constexpr LRectangle Inflated(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }

    // All zero when the two do not overlap.
    constexpr LRectangle Intersected(const LRectangle& other) const
    {
        const LRectangle common{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                                std::min(bottom, other.bottom)};
        return common.IsEmpty() ? LRectangle{} : common;
    }

    // The smallest rectangle around both; an empty one does not count.
    constexpr LRectangle United(const LRectangle& other) const
    {
        if (IsEmpty() || other.IsEmpty())
            return IsEmpty() ? other : *this;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }

    friend constexpr bool operator==(const LRectangle&, const LRectangle&) = default;
};

} // namespace tolvane
