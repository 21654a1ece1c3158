#include "gui/controls/tabbed_toolbar.h"

#include "gui/core/window.h"

#include <utility>

namespace tolvane {
namespace {

template <class Items>
auto* FirstWithCommand(Items&& items, int command)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const LTabbedToolBarItem& item) { return item.command == command; });
    return found == items.end() ? nullptr : &*found;
}

} // namespace

LTabbedToolBar::LTabbedToolBar() : m_resetTimer([this](int) { SetPointerState({}, {}); }) {}

void LTabbedToolBar::AttachToWindow(LWindow& window, std::span<const LTabbedToolBarTabDef> tabs,
                                    AcceleratorTable accelerators, int id)
{
    m_tabs.clear();
    for (const LTabbedToolBarTabDef& definition : tabs)
        m_tabs.push_back(tabbed_toolbar::BuildTab(definition, accelerators));
    m_selectedTab = 0;
    SetPointerState({}, {});

    window.AddPaintControl(id);
    Attach(window, id);
    // Commands act on the selection of the control that has the keyboard, so a click here must leave it there.
    SetFocusPolicy(FocusPolicy::Never);
    Rearrange();
}

int LTabbedToolBar::Layout(int y, int width)
{
    if (!IsAttached())
        return y;
    GetWindow()->MoveControl(GetControlId(), 0, y, width, tabbed_toolbar::kHeight);
    Rearrange();
    return y + tabbed_toolbar::kHeight;
}

void LTabbedToolBar::SelectTab(int number)
{
    const int index = number - 1;
    if (!IsAttached() || index < 0 || index >= std::ssize(m_tabs) || index == m_selectedTab)
        return;
    m_selectedTab = index;
    SetPointerState({}, {});
    Rearrange();
    GetWindow()->SendCommandToSelf(m_tabs[index].id);
}

void LTabbedToolBar::SetItemHidden(int command, bool hidden)
{
    SetItemFlag(command, &LTabbedToolBarItem::hidden, hidden);
}

void LTabbedToolBar::SetItemEnabled(int command, bool enabled)
{
    SetItemFlag(command, &LTabbedToolBarItem::greyed, !enabled);
}

void LTabbedToolBar::SetItemFlag(int command, bool LTabbedToolBarItem::*flag, bool value)
{
    bool changed = false;
    for (LTabbedToolBarTab& tab : m_tabs) {
        if (LTabbedToolBarItem* item = FirstWithCommand(tab.items, command))
            changed |= std::exchange(item->*flag, value) != value;
    }
    if (changed)
        Rearrange();
}

void LTabbedToolBar::SetItemChecked(int command, bool checked)
{
    for (LTabbedToolBarTab& tab : m_tabs) {
        LTabbedToolBarItem* item = FirstWithCommand(tab.items, command);
        if (!item)
            continue;
        if (!item->kind.checkable || (item->kind.radio && !checked))
            return;
        tabbed_toolbar::CheckItem(tab, *item, checked);
        Invalidate();
    }
}

void LTabbedToolBar::EnableMenuItem(int command, bool enable)
{
    if (IsAttached())
        GetWindow()->EnableMenuItem(command, enable);
}

const LTabbedToolBarItem* LTabbedToolBar::FindItem(int command) const
{
    return FirstWithCommand(CurrentItems(), command);
}

std::span<const LTabbedToolBarItem> LTabbedToolBar::CurrentItems() const
{
    if (m_tabs.empty())
        return {};
    return m_tabs[m_selectedTab].items;
}

void LTabbedToolBar::SetSharingAvailable(bool available)
{
    m_sharingAvailable = available;
    Invalidate();
}

void LTabbedToolBar::SetShareIconsWanted(bool wanted)
{
    m_shareIconsWanted = wanted;
    Invalidate();
}

void LTabbedToolBar::Rearrange()
{
    m_shareIconsFit = tabbed_toolbar::LayOutTabs(m_tabs, GetWidth());
    if (!m_tabs.empty())
        tabbed_toolbar::LayOutItems(m_tabs[m_selectedTab].items, GetWidth());
    Invalidate();
}

} // namespace tolvane
