#include "gui/controls/control_colors.h"
#include "gui/controls/tabbed_toolbar.h"
#include "services/usage/split_tests.h"

namespace tolvane {
namespace {

using namespace tabbed_toolbar;
using Role = LTabbedToolBarItem::Role;

constexpr LGuiColor kStripColor{226, 228, 231};
constexpr LGuiColor kBodyBottomColor{245, 246, 248};
constexpr LGuiColor kSeparatorColor{208, 212, 217};
constexpr RoundedCorners kTopCorners{.bottomLeft = false, .bottomRight = false};
constexpr int kIconTop = 5;
constexpr int kCaptionBottomMargin = CharsHigh(0.25);
constexpr int kSeparatorMargin = 8;
constexpr int kArrowRadius = 4;
constexpr int kChevronRadius = 3;
constexpr float kGlyphStroke = 1.5f;

LPoint Centre(const LRectangle& rect)
{
    return {rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
}

LRectangle ArrowArea(const LRectangle& item)
{
    return {item.right - kArrowAreaWidth - 2, item.top, item.right - 2, item.bottom};
}

void PaintArrow(LPaintContext& context, LPoint centre, LGuiColor color)
{
    static const bool outlined = IsSplitTestOn("Uyza");
    const int x = centre.x;
    const int top = centre.y - kArrowRadius / 2;
    const LPoint corners[] = {{x - kArrowRadius, top}, {x, top + kArrowRadius}, {x + kArrowRadius, top}};
    context.SetPen({color, kGlyphStroke});
    if (outlined)
        context.DrawPolyline(corners);
    else
        context.FillPolygon(color, corners);
}

void PaintOverflowChevrons(LPaintContext& context, LPoint centre)
{
    const int y = centre.y;
    context.SetPen({kMutedTextColor, kGlyphStroke});
    for (const int tip : {centre.x - 1, centre.x + kChevronRadius + 1}) {
        const LPoint corners[] = {
            {tip - kChevronRadius, y - kChevronRadius}, {tip, y}, {tip - kChevronRadius, y + kChevronRadius}};
        context.DrawPolyline(corners);
    }
}

void PaintButton(LPaintContext& context, const LTabbedToolBarItem& item, bool sunken)
{
    const LGuiColor ink = item.greyed ? kGreyedTextColor : GetSystemColor(SystemColor::ControlText);
    const int shift = sunken && !item.greyed ? 1 : 0;
    const LRectangle whole = item.rect.Moved(shift, shift);
    LRectangle face = whole;
    if (item.HasArrow()) {
        face.right -= kArrowAreaWidth;
        PaintArrow(context, {Centre(ArrowArea(whole)).x, whole.top + kIconTop + kItemIconSize / 2}, ink);
    }

    const LGuiImage& icon = item.greyed ? item.icon.disabled : item.icon.normal;
    icon.DrawScaled(context, LRectangle::FromSize(Centre(face).x - kItemIconSize / 2, face.top + kIconTop,
                                                  kItemIconSize, kItemIconSize));
    face.bottom -= kCaptionBottomMargin;
    context.SetTextColor(ink);
    context.DrawTextInRect(item.caption, face, {LTextAlignment::Centre, VerticalAlign::Bottom});
}

} // namespace

void LTabbedToolBar::Paint(LPaintContext& context)
{
    FillAxialGradient(context, kWhite, kBodyBottomColor, GradientDirection::TopToBottom,
                      {0, kStripHeight, GetWidth(), kHeight});
    context.FillRect(kOutlineColor, {0, kHeight - 1, GetWidth(), kHeight});
    PaintStrip(context);

    context.SetFont(ItemFont());
    const std::span items = CurrentItems();
    for (int index = 0; index < std::ssize(items); ++index) {
        const LTabbedToolBarItem& item = items[index];
        if (!item.shown)
            continue;
        const LPoint centre = Centre(item.rect);
        PaintItemBackground(context, index);
        if (item.kind.role == Role::Button)
            PaintButton(context, item, item.checked || LooksPressed({Spot::Kind::Item, index}));
        else if (item.kind.role == Role::Overflow)
            PaintOverflowChevrons(context, centre);
        else if (item.kind.role == Role::Separator)
            context.FillRect(kSeparatorColor, {centre.x, item.rect.top + kSeparatorMargin, centre.x + 1,
                                               item.rect.bottom - kSeparatorMargin});
    }
}

void LTabbedToolBar::PaintStrip(LPaintContext& context) const
{
    context.FillRect(kStripColor, {0, 0, GetWidth(), kStripHeight});
    context.FillRect(kOutlineColor, {0, kStripHeight - 1, GetWidth(), kStripHeight});

    for (int index = 0; index < std::ssize(m_tabs); ++index) {
        const LRectangle& rect = m_tabs[index].rect;
        const bool selected = index == m_selectedTab;
        if (selected) {
            // Open at the bottom, so that the tab and the body are one surface.
            context.FillRoundedRect(kOutlineColor, rect, kControlCornerRadius, kTopCorners);
            context.FillRoundedRect(kWhite, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom},
                                    kControlCornerRadius - 1, kTopCorners);
        } else if (m_hovered == Spot{Spot::Kind::Tab, index}) {
            context.FillRoundedRect(kHoverFill, rect, kControlCornerRadius, kTopCorners);
        }
        context.SetTextColor(selected ? kBlack : kMutedTextColor);
        context.DrawTextInRect(m_tabs[index].caption, rect, {LTextAlignment::Centre, VerticalAlign::Centre});
    }

    PaintStripIcon(context, {Spot::Kind::Help}, ImageId::Help, HelpRect(GetWidth()));
    for (int index = 0; AreShareIconsShown() && index < kShareButtonCount; ++index)
        PaintStripIcon(context, {Spot::Kind::Share, index}, kShareButtons[index].image,
                       ShareButtonRect(GetWidth(), index));
}

void LTabbedToolBar::PaintStripIcon(LPaintContext& context, Spot spot, ImageId image, const LRectangle& rect) const
{
    if (m_hovered == spot)
        context.FillRoundedRect(kHoverFill, rect.Inflated(2, 2), kControlCornerRadius);
    const LGuiImage icon(image);
    (LooksPressed(spot) ? icon.MakeFiltered().dimmed : icon).DrawScaled(context, rect);
}

void LTabbedToolBar::PaintItemBackground(LPaintContext& context, int index) const
{
    const LTabbedToolBarItem& item = CurrentItems()[index];
    if (item.greyed)
        return;
    const LRectangle plate = item.rect.Inflated(-1, -2);
    if (item.checked || LooksPressed({Spot::Kind::Item, index}))
        context.FillRoundedRect(kPressedFill, plate, kControlCornerRadius);
    else if (m_hovered.IsItem() && m_hovered.index == index)
        context.FillRoundedRect(kHoverFill, plate, kControlCornerRadius);
    if (LooksPressed({Spot::Kind::ItemArrow, index}))
        context.FillRoundedRect(kPressedFill, ArrowArea(plate), kControlCornerRadius);
}

} // namespace tolvane
