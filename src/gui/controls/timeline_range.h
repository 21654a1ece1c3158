// The arithmetic of a timeline: which part of a length is shown, and where a time lies on the screen.
// Times are milliseconds.
#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

struct TimeSpan {
    int64_t start = 0;
    int64_t end = 0;

    bool operator==(const TimeSpan&) const = default;
};

struct TickSpacing {
    int64_t label;
    int64_t tick;
};

class TimelineRange {
public:
    static constexpr int64_t kShortestSpan = 9;

    int64_t GetLength() const { return m_length; }
    TimeSpan GetVisible() const { return m_visible; }
    int64_t GetSpan() const;

    void SetLength(int64_t length);
    // The ends may come in either order.
    void SetVisible(int64_t a, int64_t b);

    // Brings a time into view: with `slide` just to the edge, otherwise by turning a page. False if it is in view.
    bool Reveal(int64_t time, bool slide);
    // A factor above 1 zooms in. The anchor keeps its place. False if nothing changed.
    bool Zoom(int64_t anchor, double factor);
    // Stops at either end.
    void Pan(int64_t shift);

    // The visible part runs from pixel 0 to pixel `extent`.
    int TimeToPixel(int64_t time, int extent) const;
    int64_t PixelToTime(int x, int extent) const;
    TickSpacing GetTickSpacing() const;

private:
    int64_t m_length = 0;
    TimeSpan m_visible;
};

// "1:02:03.4", truncated.
std::string FormatTimeTenths(int64_t time);
// "1:02:03.456" or "1:02:03.4".
std::string FormatTimePosition(int64_t time, bool showMilliseconds);

} // namespace tolvane
