/*
 * Draws the timeline from back to front: background and band, ruler, outline, markers, and last
 * the cursor line with its grip, which therefore stays visible over any marker. Positions come
 * from the same TimeToPixel, BandRect and GripRect that the mouse code tests against, so what is
 * drawn and what can be grabbed agree. Painting only reads the control's state.
 */
#include "gui/controls/control_colors.h"
#include "gui/controls/timeline_control.h"
#include "gui/paint/gui_image.h"

#include <algorithm>
#include <vector>

namespace tolvane {
namespace {

constexpr LGuiColor kCursorColor{237, 59, 31};
constexpr LGuiColor kBandTopColor{187, 201, 225};
constexpr LGuiColor kBandBottomColor{167, 186, 217};
constexpr LGuiColor kTickColor{140, 146, 154};
constexpr int kNarrowestTickGap = 6;
constexpr int kNarrowestLabelGap = 10;
constexpr int kLabelMargin = 3;
constexpr int kMarkerHeight = CharsHigh(0.529);
constexpr double kMarkerShade = 0.7;

} // namespace

void LTimelineControl::Paint(LPaintContext& context)
{
    context.FillRect(kWhite, GetBounds());
    FillAxialGradient(context, kBandTopColor, kBandBottomColor, GradientDirection::TopToBottom, BandRect());
    PaintRuler(context);
    context.StrokeRect({kOutlineColor}, GetBounds());

    // The list runs from newest to oldest, so where flags overlap the older marker lies on top.
    for (const LTimelineMarker& marker : m_markers)
        PaintMarker(context, marker);

    const int x = TimeToPixel(m_cursor);
    // Clipping to the bounds leaves nothing to fill when the cursor is outside the view.
    context.FillRect(kCursorColor, LRectangle{x, 0, x + 1, GetHeight()}.Intersected(GetBounds()));
    LGuiImage(ImageId::TimelineGrip).DrawScaled(context, GripRect());
}

void LTimelineControl::PaintRuler(LPaintContext& context) const
{
    const auto [start, end] = GetVisibleRange();
    if (Extent() <= 0 || start >= end)
        return;

    const TickSpacing spacing = m_range.GetTickSpacing();
    // The view's start is at the left edge, so this pixel is also the gap between ticks. If ticks
    // would stand 4 pixels apart, under the limit of 6, only the labelled ones are drawn.
    const int64_t step = TimeToPixel(start + spacing.tick) >= kNarrowestTickGap ? spacing.tick : spacing.label;
    const int majorLength = m_showGrip ? 6 : 3;
    const int baseline = BandRect().top;
    context.SetFont(LGuiFont::CreateScaled(1.1f));
    context.SetTextColor(kMutedTextColor);

    // The labels go over all the ticks, on the ruler's white, so that no tick runs through a figure.
    std::vector<std::pair<std::string, LRectangle>> labels;
    int freeFrom = 0;
    // Rounds up to a multiple of the step: from 2300 with a step of 1000 the first tick is 3299 /
    // 1000 * 1000 = 3000. Ticks thus keep to fixed times while the view slides.
    for (int64_t time = (start + step - 1) / step * step; time <= end; time += step) {
        const int x = TimeToPixel(time);
        const bool major = time % spacing.label == 0;
        const int length = major ? majorLength : majorLength / 2;
        context.FillRect(kTickColor, {x, baseline - length, x + 1, baseline + length});
        if (!major)
            continue;

        const std::string label = FormatTime(time);
        const LSize size = context.MeasureText(label);
        // Centred on the tick but held inside the control. At a width of 400, a label 60 wide for
        // x = 390 moves from 360 to 337. The left margin is applied last, so a label too wide for
        // the control still shows its beginning.
        const int left = std::max(std::min(x - size.width / 2, GetWidth() - size.width - kLabelMargin), kLabelMargin);
        // The tick stays but its label is dropped when too close to the last one kept: a label at
        // 100 that is 60 wide blocks the space up to 170.
        if (left < freeFrom)
            continue;
        labels.emplace_back(label, LRectangle::FromSize(size).Moved(left, 0));
        freeFrom = left + size.width + kNarrowestLabelGap;
    }
    for (const auto& [label, rect] : labels) {
        // The white stops at the baseline so that a tall label does not wipe out part of the band.
        context.FillRect(kWhite, {rect.left, rect.top, rect.right, std::min(rect.bottom, baseline)});
        context.DrawTextInRect(label, rect);
    }
}

void LTimelineControl::PaintMarker(LPaintContext& context, const LTimelineMarker& marker) const
{
    const int x = TimeToPixel(marker.time);
    if (x < 0 || x > Extent())
        return;
    const int bottom = GetHeight();
    context.SetPen({.color = marker.color, .dashed = true});
    context.DrawLine(x, 0, x, bottom);
    // A triangle standing on the bottom edge, with its tip on the marker's line.
    const LPoint flag[] = {
        {x, bottom - kMarkerHeight - 1}, {x + kMarkerWidth / 2 + 1, bottom}, {x - kMarkerWidth / 2 - 1, bottom}};
    context.FillPolygon(ScaleColor(marker.color, kMarkerShade), flag);
}

} // namespace tolvane
