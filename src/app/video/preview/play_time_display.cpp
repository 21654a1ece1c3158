/*
 * Draws a time position as text, repainting whenever a new time is set.
 */
#include "app/video/preview/play_time_display.h"

#include "gui/controls/timeline_range.h"

namespace tolvane {

void LPlayTimeDisplay::SetTime(int64_t time)
{
    m_time = time;
    Invalidate();
}

void LPlayTimeDisplay::Paint(LPaintContext& context)
{
    constexpr int kExtraFontPixels = 3;
    context.SetFont(LGuiFont::CreateSystemRelative(kExtraFontPixels));
    context.SetTextColor(GetSystemColor(SystemColor::ControlText));

    LRectangle box = GetBounds();
    // Centred by the width of a zero time, not of the current one, so a box of 100 with a text of
    // 60 starts at 20 throughout. In a narrower box the text starts at 0.
    box.left = std::max(0, (box.Width() - context.MeasureText(FormatTimePosition(0, true)).width) / 2);
    context.DrawTextLeft(FormatTimePosition(m_time, true), box);
}

} // namespace tolvane
