/*
 * Keeps a visible stretch of time within a length and converts between times and pixels. Reveal,
 * Zoom and Pan work out new ends and hand them to SetVisible, which orders and clamps them;
 * SetLength clamps the stored ends itself. The conversions and the tick choice read the width
 * through GetSpan, so they share its lower bound.
 */
#include "gui/controls/timeline_range.h"

#include "base/time_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tolvane {
namespace {

constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;

struct TickRule {
    int64_t spanBelow;
    TickSpacing spacing;
};

// Searched from the top, and the first bound above the span wins, so the bounds must rise. A span
// of 90000 fails 20 seconds but passes 200, giving labels 10 seconds apart and ticks 1 second
// apart.
constexpr TickRule kTickRules[] = {
    {20, {1, 1}},
    {200, {10, 1}},
    {2 * kSecond, {100, 10}},
    {20 * kSecond, {kSecond, 100}},
    {200 * kSecond, {10 * kSecond, kSecond}},
    {20 * kMinute, {kMinute, 10 * kSecond}},
    {2 * kHour, {10 * kMinute, kMinute}},
    {12 * kHour, {kHour, 10 * kMinute}},
    {24 * kHour, {6 * kHour, kHour}},
    {48 * kHour, {12 * kHour, 6 * kHour}},
};
constexpr TickSpacing kWidestSpacing{24 * kHour, 12 * kHour};

// value * numerator / denominator, rounded half away from zero.
int64_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator)
{
    // Quotient and remainder are scaled apart to keep the products small. For 7 * 3 / 2 the rest
    // is 3 and half is 1, so 9 + 4 / 2 gives 11.
    const int64_t rest = value % denominator * numerator;
    const int64_t half = rest < 0 ? -(denominator / 2) : denominator / 2;
    return value / denominator * numerator + (rest + half) / denominator;
}

} // namespace

int64_t TimelineRange::GetSpan() const
{
    // SetLength can leave both ends at the same time. The span then still counts as 9, or as the
    // length if that is shorter.
    return std::max(std::min(kShortestSpan, m_length), m_visible.end - m_visible.start);
}

void TimelineRange::SetLength(int64_t length)
{
    m_length = std::max<int64_t>(length, 0);
    m_visible = {std::min(m_visible.start, m_length), std::min(m_visible.end, m_length)};
}

void TimelineRange::SetVisible(int64_t a, int64_t b)
{
    // The start moves back to leave room for the shortest span, but not below 0. With a length of
    // 100, the ends 98 and 100 become 91 and 100.
    const int64_t start = std::max<int64_t>(std::min({a, b, m_length - kShortestSpan}), 0);
    m_visible = {start, std::max(std::min(std::max(a, b), m_length), start + kShortestSpan)};
}

bool TimelineRange::Reveal(int64_t time, bool slide)
{
    const int64_t span = GetSpan();
    if (time > m_visible.end) {
        // From 0..100, time 150 slides to 50..150 or turns to 150..250, if the length allows.
        const int64_t end = std::min(m_length, slide ? time : time + span);
        SetVisible(end - span, end);
    } else if (time < m_visible.start) {
        const int64_t start = slide ? time : std::max<int64_t>(time - span, 0);
        SetVisible(start, start + span);
    } else {
        return false;
    }
    return true;
}

bool TimelineRange::Zoom(int64_t anchor, double factor)
{
    const TimeSpan before = m_visible;
    if (m_length <= kShortestSpan || factor <= 0 || anchor < before.start || anchor > before.end)
        return false;

    const auto scaled = [factor](int64_t distance) { return std::llround(static_cast<double>(distance) / factor); };
    // Dividing both distances by the factor holds the anchor in place: 0..1000 around 200 at
    // factor 2 becomes 100..600.
    int64_t start = std::max<int64_t>(anchor - scaled(anchor - before.start), 0);
    int64_t end = anchor + scaled(before.end - anchor);
    if (end - start < kShortestSpan) {
        if (GetSpan() <= kShortestSpan)
            return false;
        // Too narrow a result becomes the shortest span around the anchor, so 100 gives 95..104.
        start = std::max<int64_t>(anchor - (kShortestSpan + 1) / 2, 0);
        end = start + kShortestSpan;
    }
    SetVisible(start, end);
    return m_visible != before;
}

void TimelineRange::Pan(int64_t shift)
{
    const int64_t span = GetSpan();
    // The limit is on the start, so the span survives at either end.
    const int64_t start = std::max<int64_t>(std::min(m_visible.start + shift, m_length - span), 0);
    SetVisible(start, start + span);
}

int TimelineRange::TimeToPixel(int64_t time, int extent) const
{
    if (GetSpan() <= 0)
        return 0;
    // Zoomed far in, a distant time lies beyond what an int holds.
    constexpr int64_t kFarAway = INT_MAX / 2;
    return static_cast<int>(std::clamp(ScaleRounded(time - m_visible.start, extent, GetSpan()), -kFarAway, kFarAway));
}

int64_t TimelineRange::PixelToTime(int x, int extent) const
{
    return m_visible.start + (extent > 0 ? ScaleRounded(GetSpan(), x, extent) : 0);
}

TickSpacing TimelineRange::GetTickSpacing() const
{
    for (const TickRule& rule : kTickRules) {
        if (GetSpan() < rule.spanBelow)
            return rule.spacing;
    }
    return kWidestSpacing;
}

std::string FormatTimeTenths(int64_t time)
{
    const std::string exact = FormatTimeHmsMillis(time);
    // Cutting the text never carries: 59.999 seconds stays 59.9.
    return exact.substr(0, exact.size() - 2);
}

std::string FormatTimePosition(int64_t time, bool showMilliseconds)
{
    return showMilliseconds ? FormatTimeHmsMillis(time) : FormatTimeTenths(time);
}

} // namespace tolvane
