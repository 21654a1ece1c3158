/*
 * Draws a menu item: its image first, then its text, shortened to the box's width, over an offset
 * black copy that serves as shadow. The placement is translated into horizontal and vertical
 * alignment within the box.
 */
#include "authoring/model/menu_item.h"

#include "base/text.h"
#include "gui/paint/paint_context.h"

namespace tolvane {
namespace {

constexpr int kShadowOffset = 2;

LDrawTextFormat GetTextFormat(TextPlacement placement)
{
    switch (placement) {
    case TextPlacement::Top:
        return {LTextAlignment::Centre, VerticalAlign::Top};
    case TextPlacement::Bottom:
        return {LTextAlignment::Centre, VerticalAlign::Bottom};
    case TextPlacement::Left:
        return {LTextAlignment::Left, VerticalAlign::Top};
    case TextPlacement::Right:
        return {LTextAlignment::Right, VerticalAlign::Top};
    case TextPlacement::Centre:
        break;
    }
    // Reached for Centre and for a value outside the enumeration.
    return {LTextAlignment::Centre, VerticalAlign::Centre};
}

} // namespace

void DvdMenuItem::SetText(std::string_view text)
{
    m_text = CutUtf8(text);
}

std::string DvdMenuItem::FitText() const
{
    const auto fits = [this](std::string_view text) { return font.MeasureTextBlock(text).width <= width; };
    if (fits(m_text))
        return m_text;
    for (std::string kept = m_text; !kept.empty();) {
        // Each round allows at least one byte less, so the loop ends; the last round tries the
        // dots alone.
        kept = std::string(CutUtf8(kept, kept.size() - 1));
        if (fits(kept + "..."))
            return kept + "...";
    }
    // Not even the dots fit, so the text is given whole.
    return m_text;
}

void DvdMenuItem::Draw(LPaintContext& context) const
{
    if (image && image->IsValid())
        context.DrawImageAlpha(*image, GetBox());
    if (m_text.empty())
        return;

    const std::string shown = FitText();
    const LDrawTextFormat format = GetTextFormat(placement);
    const LGuiFont previousFont = context.GetFont();
    context.SetFont(font);
    context.SetTextColor(kBlack);
    context.DrawTextInRect(shown, GetBox().Moved(kShadowOffset, kShadowOffset), format);
    context.SetTextColor(color);
    context.DrawTextInRect(shown, GetBox(), format);
    // The context belongs to the caller, who gets back the font it had set.
    context.SetFont(previousFont);
}

} // namespace tolvane
