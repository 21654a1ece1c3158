/*
 * Turns the constant table of a tab into the items that the toolbar lays out, paints and clicks.
 * BuildTab converts each row with BuildItem and then appends the items that every tab ends with.
 * CheckItem later changes the checked flags within one such tab.
 */
#include "gui/controls/tabbed_toolbar_model.h"

namespace tolvane::tabbed_toolbar {
namespace {

using Item = LTabbedToolBarItem;

constexpr ToolBarItem kSuiteButton{ToolBarItem::Kind::Button, kCommandSuite, ImageId::Suite, "Qor Suite",
                                   "Browse the other products that Qor produces"};

Item::Role RoleOf(ToolBarItem::Kind kind)
{
    if (kind == ToolBarItem::Kind::Separator)
        return Item::Role::Separator;
    return kind == ToolBarItem::Kind::FlexibleSpace ? Item::Role::FlexibleSpace : Item::Role::Button;
}

// Greyed, hidden and checked start false and secondCommand starts at 0, which PostItemCommand does
// not post.
Item BuildItem(const ToolBarItem& row, AcceleratorTable accelerators)
{
    return {
        .kind = {RoleOf(row.kind), row.IsCheck() || row.IsSelectable(), row.IsSelectable(), row.IsSplit(),
                 row.IsWholeDropDown()},
        .command = row.command,
        .caption = std::string(row.label),
        .toolTip = std::string(row.toolTip),
        .shortcut = FindAcceleratorKey(accelerators, row.command),
        .icon = LGuiImage(row.icon).MakeFiltered(),
    };
}

} // namespace

LTabbedToolBarTab BuildTab(const LTabbedToolBarTabDef& definition, AcceleratorTable accelerators)
{
    LTabbedToolBarTab tab{.id = definition.id, .caption = std::string(definition.caption)};
    for (const ToolBarItem& row : definition.buttons)
        tab.items.push_back(BuildItem(row, accelerators));
    tab.items.push_back(BuildItem(kSuiteButton, accelerators));
    // LayOutItems depends on these last two: it searches for a flexible space and takes the final
    // item as the overflow button.
    tab.items.push_back({.kind = {Item::Role::FlexibleSpace}});
    tab.items.push_back({.kind = {Item::Role::Overflow}, .toolTip = "Show the hidden options"});
    return tab;
}

void CheckItem(LTabbedToolBarTab& tab, Item& item, bool checked)
{
    // For a radio item of this tab the loop clears the item itself as well, so its own flag must
    // be set afterwards.
    for (Item& other : tab.items) {
        if (item.kind.radio && other.kind.radio)
            other.checked = false;
    }
    item.checked = checked;
}

} // namespace tolvane::tabbed_toolbar
