/*
 * Lays out and paints a bar of used, overburnt and free space. SetUsedFraction only stores the
 * fraction and asks for a repaint; Paint derives the parts anew from the current size.
 */
#include "gui/controls/capacity_bar.h"

#include "gui/controls/control_colors.h"

namespace tolvane {
namespace {

constexpr int kPercentShown = 110;
constexpr int kEndMarkerWidth = 2;
constexpr float kUnfocusedAlpha = 0.5f;

} // namespace

CapacityBarParts LayOutCapacityBar(LSize size, double usedFraction)
{
    const auto span = [&](int left, int right) {
        return right > left ? LRectangle{left, 0, right, size.height} : LRectangle{};
    };
    // A disc of unknown size gives a fraction that is infinite or not a number.
    const double fraction = usedFraction > 0 ? std::min(usedFraction, 2.0) : 0;
    // A width of 220 puts the end of the disc at 200. A fraction of 0.5 then fills 0 to 100 and
    // leaves 100 to 220 free.
    const double discWidth = size.width * 100.0 / kPercentShown;
    const int discEnd = static_cast<int>(discWidth);

    CapacityBarParts parts;
    int filled = static_cast<int>(std::min(fraction, 1.0) * discWidth);
    parts.used = span(0, filled);
    if (fraction >= 1) {
        // At 1.5 and a width of 220 this is 201 + 110, cut to 220, so nothing is left free. The
        // cap of 2 above keeps the cast in range for an infinite fraction.
        filled = std::min(discEnd + 1 + static_cast<int>((fraction - 1) * size.width), size.width);
        parts.overburn = span(discEnd + 1, filled);
    }
    parts.free = span(filled, size.width);
    parts.endMarker = span(discEnd, discEnd + kEndMarkerWidth);
    return parts;
}

void LCapacityBar::SetUsedFraction(double fraction)
{
    m_usedFraction = fraction;
    Invalidate();
}

void LCapacityBar::Paint(LPaintContext& context)
{
    const float alpha = HasFocus() ? 1 : kUnfocusedAlpha;
    const CapacityBarParts parts = LayOutCapacityBar(GetVisibleSize(), m_usedFraction);
    // The clip must precede the images to round their corners; the outline goes over them last.
    context.ClipToRoundedRect(GetBounds(), kControlCornerRadius);
    LGuiImage(ImageId::CapacityUsed).DrawInRect(context, parts.used, alpha);
    LGuiImage(ImageId::CapacityOverburn).DrawInRect(context, parts.overburn, alpha);
    LGuiImage(ImageId::CapacityFree).DrawInRect(context, parts.free, alpha);
    LGuiImage(ImageId::CapacityEnd).DrawInRect(context, parts.endMarker, alpha);
    context.StrokeRoundedRect({kOutlineColor}, GetBounds(), kControlCornerRadius);
}

} // namespace tolvane
