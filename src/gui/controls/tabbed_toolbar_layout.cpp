/*
 * Assigns the rectangles of tabs, strip icons and items for a given control width. LayOutTabs
 * gives each tab its preferred width, then narrows from the last one if they reach too far.
 * LayOutItems decides what is shown, packs the items before the first flexible space from the left
 * and those after it against the right edge, and drops left items that collide. Hit testing and
 * painting read the resulting rect and shown values, so a change of width, caption or hidden flag
 * needs a new layout.
 */
#include "gui/controls/tabbed_toolbar_model.h"

namespace tolvane::tabbed_toolbar {
namespace {

using Item = LTabbedToolBarItem;
using Role = Item::Role;

constexpr int kTabGap = 4;
constexpr int kNarrowestTab = 74;
constexpr int kTabCaptionMargins = 8;
constexpr int kStripIconSize = 16;
constexpr int kStripIconGap = CharsWide(0.5);
constexpr int kStripIconPitch = kStripIconSize + kStripIconGap;
constexpr int kGapWidth = 10;
constexpr int kOverflowWidth = 22;
constexpr int kNarrowestItem = kItemIconSize + CharsWide(4);
constexpr int kItemCaptionMargins = CharsWide(2);
constexpr int kMostSharedWithArrow = CharsWide(2.5);

int ItemWidth(const Item& item)
{
    if (item.IsGap())
        return kGapWidth;
    if (item.kind.role == Role::Overflow)
        return kOverflowWidth;
    const int captionWidth = ItemFont().MeasureTextBlock(item.caption).width + kItemCaptionMargins;
    const int width = std::max(captionWidth, kNarrowestItem);
    // If the caption with its margins is 3 pixels short of the minimum width, the arrow adds 3
    // pixels less than kArrowAreaWidth. A caption at or above the minimum leaves nothing to share,
    // and kMostSharedWithArrow caps the saving.
    if (item.kind.split) // the arrow takes room that a short caption leaves
        return width + kArrowAreaWidth - std::min(width - captionWidth, kMostSharedWithArrow);
    return item.kind.dropDown ? width + kArrowAreaWidth : width;
}

// The buttons stop short of the line along the bottom of the body.
LRectangle ItemRect(const Item& item, int left, int width)
{
    const int height = item.kind.role == Role::Overflow ? kBodyHeight : kBodyHeight - 2;
    return LRectangle::FromSize(left, kStripHeight, width, height);
}

// Shows what is not hidden, but a separator only between two buttons.
void ChooseShownItems(std::span<Item> items)
{
    // A separator waits here until a shown button follows. Of two separators with only hidden
    // buttons between them the later one wins, and one next to the flexible space or at either end
    // stays unshown.
    Item* pendingSeparator = nullptr;
    bool afterButton = false;
    for (Item& item : items) {
        const Role role = item.kind.role;
        item.shown = role == Role::FlexibleSpace || (role == Role::Button && !item.hidden);
        if (role == Role::Separator && afterButton) {
            pendingSeparator = &item;
        } else if (item.shown) {
            afterButton = role == Role::Button;
            if (afterButton && pendingSeparator)
                pendingSeparator->shown = true;
            pendingSeparator = nullptr;
        }
    }
}

// Returns where the last item ends.
int PlaceFromLeft(std::span<Item> items)
{
    int x = 0;
    for (Item& item : items) {
        // An item that is not shown gets zero width, so the next one closes the gap.
        item.rect = ItemRect(item, x, item.shown ? ItemWidth(item) : 0);
        x = item.rect.right;
    }
    return x;
}

// Returns where the first item starts.
int PlaceFromRight(std::span<Item> items, int right)
{
    const int left = right - PlaceFromLeft(items);
    for (Item& item : items)
        item.rect = item.rect.Moved(left, 0);
    return left;
}

} // namespace

LGuiFont ItemFont()
{
    return LGuiFont::CreateScaled(0.9f);
}

LRectangle HelpRect(int width)
{
    return LRectangle::FromSize(width - kStripIconPitch, (kStripHeight - kStripIconSize) / 2, kStripIconSize,
                                kStripIconSize);
}

LRectangle ShareButtonRect(int width, int index)
{
    return HelpRect(width).Moved(-2 * kStripIconGap - (index + 1) * kStripIconPitch, 0);
}

bool LayOutTabs(std::span<LTabbedToolBarTab> tabs, int width)
{
    std::vector<int> widths;
    std::vector<int> leastWidths;
    int total = 0;
    for (const LTabbedToolBarTab& tab : tabs) {
        leastWidths.push_back(LGuiFont().MeasureTextBlock(tab.caption).width + kTabCaptionMargins);
        widths.push_back(std::max(leastWidths.back(), kNarrowestTab) + 2 * kTabPadding);
        total += kTabGap + widths.back();
    }

    // Positive once the tabs come closer to the help icon than one icon gap.
    int excess = total - HelpRect(width).left + kStripIconGap;
    for (size_t index = tabs.size(); index-- > 0 && excess > 0;) {
        // A tab gives up its padding and any width above its caption, but no more. If the excess
        // outlasts all tabs, they still run past the limit.
        const int shrink = std::min(excess, widths[index] - leastWidths[index]);
        widths[index] -= shrink;
        excess -= shrink;
    }

    int x = 0;
    for (size_t index = 0; index < tabs.size(); ++index) {
        tabs[index].rect = {x + kTabGap, kTabInset, x + kTabGap + widths[index], kStripHeight};
        x = tabs[index].rect.right;
    }
    // The total is the width before narrowing, so narrowed tabs always yield false.
    return total <= ShareButtonRect(width, kShareButtonCount - 1).left;
}

void LayOutItems(std::span<Item> items, int width)
{
    ChooseShownItems(items);
    // The items must contain a flexible space and end with the overflow button, as BuildTab
    // arranges.
    const auto space = std::find_if(items.begin(), items.end(),
                                    [](const Item& item) { return item.kind.role == Role::FlexibleSpace; });
    const std::span leftGroup(items.begin(), space);
    const std::span rightGroup(space + 1, items.end());
    Item& overflow = items.back();

    const int leftEnd = PlaceFromLeft(leftGroup);
    // Room for the overflow button is demanded even while it is unshown. At width 800 with nothing
    // else on the right, the left group must end before 777.
    if (leftEnd < std::min(PlaceFromRight(rightGroup, width - 1), width - 1 - kOverflowWidth))
        return;

    overflow.shown = true;
    // The right group is placed again because the overflow button now has a width.
    const int limit = PlaceFromRight(rightGroup, width - 1);
    for (Item& item : leftGroup)
        item.shown = item.shown && item.rect.right < limit;
}

} // namespace tolvane::tabbed_toolbar
