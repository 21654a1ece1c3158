/*
 * Draws the toolbar from the rectangles, shown flags and pointer state that layout and mouse
 * handling left behind, without changing them. Paint works from back to front: the strip with its
 * tabs and icons, the body gradient and its bottom line, then each shown item. PaintItem branches
 * on the role, and PaintButton picks one background for the state before it adds icon, arrow and
 * caption. The helpers share the pen, font and text colour of the context, so the order of calls
 * matters.
 */
#include "gui/controls/control_colors.h"
#include "gui/controls/tabbed_toolbar.h"
#include "services/usage/split_tests.h"

namespace tolvane {
namespace {

using namespace tabbed_toolbar;
using Role = LTabbedToolBarItem::Role;

struct TabStyle {
    LGuiColor border;
    LGuiColor fill;
};

constexpr TabStyle kSelectedTab{kToolbarPenColor, kWhite};
constexpr TabStyle kHoveredTab{kHoveredTabBorderColor, kHoveredTabColor};

constexpr int kTabHeight = kStripHeight - kTabInset;
constexpr int kIconTop = 8;
constexpr int kCaptionBottomMargin = CharsHigh(0.25);
constexpr int kSeparatorMargin = 4;
constexpr int kArrowWidth = 7;
constexpr int kDropDownArrowOffset = 19; // from the middle of the item
// The split arrow sits in the middle of the arrow area, whose left edge is an odd number of pixels from the end.
constexpr int kSplitArrowEnd = CharsWide(1.375) | 1;
// Subtracted from the right edge of an item to get the left end of its split arrow.
constexpr int kSplitArrowInset = CharsWide(0.5) + kSplitArrowEnd - (kArrowAreaWidth - kArrowWidth + 1) / 2;
// Keeps the caption clear of the arrow. The last term makes the sum without CharsWide(0.5) odd: if
// CharsWide(1.375) is 11 it is 15, and if it is 12 it is 17.
constexpr int kSplitCaptionTrim = CharsWide(1.375) + CharsWide(0.5) + 5 - CharsWide(1.375) % 2;
// Adds up to the same 1.875 characters as kArrowAreaWidth, so the shaded part matches the area
// that HitTest treats as the arrow, apart from rounding and the border.
constexpr int kPressedArrowWidth = CharsWide(1.375) + CharsWide(0.5);
constexpr int kChevronArm = CharsWide(0.4);
constexpr int kChevronPitch = CharsWide(0.5);

// Several flags can be set at once. PaintButton lets pressed win over arrowPressed, and that over
// hovered.
struct ItemLook {
    bool hovered = false;
    bool pressed = false;
    bool arrowPressed = false;
};

LGuiColor ControlBackgroundShade(double factor)
{
    return ScaleColor(GetSystemColor(SystemColor::Control), factor);
}

// A filled downward triangle, or its two upper corners only while that look is being tried.
void PaintArrow(LPaintContext& context, int x, int y, LGuiColor color)
{
    // Asked once, on the first arrow painted, so the look stays the same for the rest of the run.
    static const bool outlined = IsSplitTestOn("Uyza");
    constexpr int kCorner = std::max((kArrowWidth + 2) / 4, 2);
    context.SetPen({color});
    // For a width of 7 this gives four rows, spanning 7, 5, 3 and 1 pixels.
    for (int row = 0; 2 * row - 1 < kArrowWidth; ++row) {
        const int left = x + row;
        const int right = x + kArrowWidth - row;
        if (outlined) {
            // Each row keeps at most kCorner pixels at either end. The min and max stop the pieces
            // from passing the opposite edge in the narrow lower rows.
            context.DrawLine(left, y + row, std::min(right, left + kCorner), y + row);
            context.DrawLine(std::max(left, right - kCorner), y + row, right, y + row);
        } else {
            context.DrawLine(left, y + row, right, y + row);
        }
    }
}

// Two chevrons pointing right, drawn over one another in white, black and a blue grey, each one pixel further right.
void PaintOverflowChevrons(LPaintContext& context, const LRectangle& rect)
{
    const int x = rect.left + rect.Width() / 2;
    const int y = rect.top + rect.Height() / 2;
    const LGuiColor colors[] = {kWhite, kBlack, kChevronShadowColor};
    for (int shift = 0; shift < std::ssize(colors); ++shift) {
        context.SetPen({colors[shift]});
        for (const int tip : {x + shift, x + kChevronPitch + shift}) {
            // The arm grows along with the tip, so the open ends stay in the same column in all
            // three passes while the tips move right and the arms get taller.
            const int arm = kChevronArm + shift;
            const LPoint corners[] = {{tip - arm, y - arm}, {tip, y}, {tip - arm, y + arm}};
            context.DrawPolyline(corners);
        }
    }
}

// The band that a pressed item shows, lit along its top and its left edge.
void PaintPressedShade(LPaintContext& context, const LRectangle& rect, LGuiColor shade)
{
    // This gradient fills the whole band, so it must come before the three rows at the top and the
    // column at the left that are drawn over it.
    FillAxialGradient(context, kWhite, shade, GradientDirection::TopToBottom, rect);
    FillAxialGradient(context, shade, kWhite, GradientDirection::TopToBottom,
                      {rect.left, rect.top, rect.right, rect.top + 3});
    context.FillRect(shade, {rect.left, rect.top, rect.left + 1, rect.bottom});
}

// Lies just inside the line of PaintOutline, which runs at left + 1 and top + 3. Right and bottom
// are exclusive, so they can equal the coordinates of the line.
LRectangle BackgroundArea(const LRectangle& item)
{
    return {item.left + 2, item.top + 4, item.right - 1, item.bottom - 4};
}

// A rectangle with its corners cut off.
void PaintOutline(LPaintContext& context, const LRectangle& item, LGuiColor color)
{
    const auto [l, t, r, b] = item;
    // The first point is repeated at the end to close the shape. Each corner is cut by a diagonal
    // of two pixels.
    const LPoint corners[] = {{l + 3, t + 3}, {r - 3, t + 3}, {r - 1, t + 5}, {r - 1, b - 6}, {r - 3, b - 4},
                              {l + 3, b - 4}, {l + 1, b - 6}, {l + 1, t + 5}, {l + 3, t + 3}};
    context.SetPen({color});
    context.DrawPolyline(corners);
}

void PaintPressedBackground(LPaintContext& context, const LRectangle& item)
{
    PaintPressedShade(context, BackgroundArea(item), kPressedItemShade);
    PaintOutline(context, item, kBlack);
}

void PaintHoveredBackground(LPaintContext& context, const LRectangle& item)
{
    FillAxialGradient(context, kWhite, kHoveredItemShade, GradientDirection::TopToBottom, BackgroundArea(item));
    PaintOutline(context, item, kToolbarPenColor);
}

void PaintArrowPressedBackground(LPaintContext& context, const LRectangle& item)
{
    PaintHoveredBackground(context, item);
    const int divider = item.right - 1 - kPressedArrowWidth;
    // Drawn with the pen that PaintHoveredBackground has just set through PaintOutline, so the
    // divider has the colour of the border.
    context.DrawLine(divider, item.top + 3, divider, item.bottom - 5);
    PaintPressedShade(context, {divider + 1, item.top + 4, item.right - 1, item.bottom - 4},
                      ControlBackgroundShade(kPressedArrowShade));
}

// Expects the item font to be set in the context already, because the caption is measured here
// before it is drawn.
void PaintButton(LPaintContext& context, const LTabbedToolBarItem& item, ItemLook look)
{
    const LGuiImage& image = item.greyed ? item.icon.disabled : item.icon.normal;
    if (image.IsEmpty() && item.caption.empty())
        return;
    const auto [l, t, r, b] = item.rect;
    const int width = item.rect.Width();
    const int height = item.rect.Height();
    const int captionHeight = context.MeasureText(item.caption, width).height;
    // The caption hangs from the bottom, so a taller one starts higher up while the icon keeps its
    // distance from the top.
    const int captionTop = b - kCaptionBottomMargin - captionHeight;
    // Centres the icon in the part left of the arrow area. An item 100 pixels wide without an
    // arrow has its icon at l + 34.
    LPoint icon{l - kItemIconSize / 2 + (width - (item.HasArrow() ? kArrowAreaWidth : 0)) / 2, t + kIconTop};

    // These are the colours of a greyed item. It skips the block below, so it shows no background
    // even when it is checked, hovered or pressed.
    LGuiColor ink = kGreyedTextColor;
    LGuiColor arrowColor = kToolbarPenColor;
    bool sunken = false;
    if (!item.greyed) {
        if (item.kind.dropDown && look.pressed) {
            const LRectangle plate =
                LRectangle::FromSize(icon.x - 4, icon.y - 4, kItemIconSize + 16, kItemIconSize + 6);
            FillAxialGradient(context, kPressedMenuButtonTop, kPressedMenuButtonBottom, GradientDirection::TopToBottom,
                              plate);
            context.StrokeRect({kPressedMenuButtonFrame}, plate);
        }
        // A checked item looks the same as a pressed one, and keeps that look while the pointer is
        // over it or its arrow is pressed.
        sunken = look.pressed || item.checked;
        if (sunken)
            PaintPressedBackground(context, item.rect);
        else if (look.arrowPressed)
            PaintArrowPressedBackground(context, item.rect);
        else if (look.hovered)
            PaintHoveredBackground(context, item.rect);
        ink = GetSystemColor(SystemColor::ControlText);
        arrowColor = kBlack;
    }
    // Moves the icon, the caption and a drop-down arrow one pixel down and right with the sunken
    // background. The split arrow stays in place.
    const int shift = sunken ? 1 : 0;
    image.DrawScaled(context, LRectangle::FromSize(icon.x + shift, icon.y + shift, kItemIconSize, kItemIconSize));

    // The arrow is (7 + 1) / 2 = 4 rows high, so in a button 57 pixels high it starts 26 below the
    // top.
    const int arrowTop = t + (height - (kArrowWidth + 1) / 2) / 2;
    if (item.kind.split)
        PaintArrow(context, r - kSplitArrowInset, arrowTop, arrowColor);
    else if (item.kind.dropDown)
        PaintArrow(context, l + width / 2 + kDropDownArrowOffset + shift, arrowTop + shift, arrowColor);

    // A split caption is centred in the space before the arrow, any other across the whole item.
    const LRectangle captionRect =
        item.kind.split ? LRectangle::FromSize(l + 4, captionTop, width - kSplitCaptionTrim, captionHeight)
                        : LRectangle::FromSize(l, captionTop, width, captionHeight);
    context.SetTextColor(ink);
    context.DrawTextInRect(item.caption, captionRect.Moved(shift, shift),
                           {LTextAlignment::Centre, VerticalAlign::Top, true});
}

void PaintItem(LPaintContext& context, const LTabbedToolBarItem& item, ItemLook look)
{
    const LRectangle& rect = item.rect;
    switch (item.kind.role) {
    case Role::Button:
        PaintButton(context, item, look);
        break;
    case Role::Separator: {
        const int x = rect.left + rect.Width() / 2;
        context.SetPen({kToolbarPenColor});
        context.DrawLine(x, rect.top + kSeparatorMargin, x, rect.bottom - kSeparatorMargin);
        break;
    }
    case Role::Overflow:
        // The overflow button has no checked or greyed look; its chevrons go on top of whichever
        // background applies.
        if (look.pressed)
            PaintPressedBackground(context, rect);
        else if (look.hovered)
            PaintHoveredBackground(context, rect);
        PaintOverflowChevrons(context, rect);
        break;
    // Counts as shown for the layout, but has nothing to draw.
    case Role::FlexibleSpace:
        break;
    }
}

// Open at the bottom, where the selected tab joins the body.
void PaintTab(LPaintContext& context, const LTabbedToolBarTab& tab, const TabStyle* style)
{
    const int left = tab.rect.left;
    const int width = tab.rect.Width();
    if (style) {
        // Starts one pixel inside the border and reaches row 26, which covers the strip's bottom
        // line in row 25 under the tab. Paint draws the body later, from row 26 on.
        context.FillRect(style->fill, LRectangle::FromSize(left + 1, kTabInset + 1, width - 1, kTabHeight));
        const LPoint border[] = {
            {left, kTabHeight}, {left, kTabInset}, {left + width, kTabInset}, {left + width, kTabHeight + 1}};
        context.SetPen({style->border});
        context.DrawPolyline(border);
    }
    context.SetTextColor(kBlack);
    context.DrawTextCentred(tab.caption,
                            LRectangle::FromSize(left + kTabPadding, kStripHeight + kTabPadding - kTabHeight,
                                                 width - 2 * kTabPadding, kTabHeight - 2 * kTabPadding));
}

} // namespace

void LTabbedToolBar::Paint(LPaintContext& context)
{
    PaintStrip(context);

    FillAxialGradient(context, kWhite, ControlBackgroundShade(kToolbarBodyShade), GradientDirection::TopToBottom,
                      {0, kStripHeight, GetWidth(), kHeight});
    context.FillRect(kBlack, {0, kHeight - 1, GetWidth(), kHeight});

    // Set after the strip, so the tab captions do not get this smaller font; LayOutTabs measures
    // them with the default one.
    context.SetFont(ItemFont());
    const std::span items = CurrentItems();
    for (int index = 0; index < std::ssize(items); ++index) {
        if (!items[index].shown)
            continue;
        // True for both parts of a split item, so the whole item lights up when the pointer is on
        // its arrow.
        const bool hovered = m_hovered.IsItem() && m_hovered.index == index;
        PaintItem(context, items[index],
                  {hovered, LooksPressed({Spot::Kind::Item, index}), LooksPressed({Spot::Kind::ItemArrow, index})});
    }
}

void LTabbedToolBar::PaintStrip(LPaintContext& context) const
{
    context.FillRect(kToolbarStripColor, {0, 0, GetWidth(), kStripHeight});
    context.SetPen({kToolbarPenColor});
    // Must be drawn before the tabs, which interrupt it.
    context.DrawLine(0, kStripHeight - 1, GetWidth(), kStripHeight - 1);

    for (int index = 0; index < std::ssize(m_tabs); ++index) {
        const bool selected = index == m_selectedTab;
        const bool hovered = m_hovered == Spot{Spot::Kind::Tab, index};
        // Being selected takes precedence over being hovered.
        PaintTab(context, m_tabs[index], selected ? &kSelectedTab : hovered ? &kHoveredTab : nullptr);
    }

    // Painted after the tabs, so the help icon stays visible where they reach it, just as HitTest
    // gives it the click.
    PaintStripIcon(context, {Spot::Kind::Help}, ImageId::Help, HelpRect(GetWidth()));
    for (int index = 0; AreShareIconsShown() && index < kShareButtonCount; ++index)
        PaintStripIcon(context, {Spot::Kind::Share, index}, kShareButtons[index].image,
                       ShareButtonRect(GetWidth(), index));
}

void LTabbedToolBar::PaintStripIcon(LPaintContext& context, Spot spot, ImageId image, const LRectangle& rect) const
{
    const LGuiImage icon(image);
    (LooksPressed(spot) ? icon.MakeFiltered().dimmed : icon).DrawScaled(context, rect);
}

} // namespace tolvane
