// The tabbed toolbar's answers to the mouse: clicks, tool tips and menus.
#include "gui/controls/tabbed_toolbar.h"
#include "gui/core/menu.h"
#include "gui/core/window.h"

#include <utility>

namespace tolvane {
namespace {

using namespace tabbed_toolbar;
using Role = LTabbedToolBarItem::Role;

constexpr int kResetTimer = 1;
// Items that act on the press take no mouse capture, so this timer is what keeps their pressed
// look for a moment.
constexpr int kPressedLookMs = 300;
constexpr int kTabReleaseSlack = CharsWide(1);

constexpr MenuTableRow ShareMenuRow(int button)
{
    return {kShareButtons[button].command, kShareButtons[button].toolTip, kShareButtons[button].image};
}

// The rows run from index 3 down to 0, which is the order of the icons from left to right.
constexpr MenuTableRow kShareMenu[] = {
    BeginSubmenu("Share Options"),
    ShareMenuRow(3),
    kMenuSeparator,
    ShareMenuRow(2),
    ShareMenuRow(1),
    ShareMenuRow(0),
    kMenuSeparator,
    {kCommandHideShareIcons, "Hide share icons"},
    {kCommandShowShareIcons, "Show share icons"},
    kEndSubmenu,
};

// Relies on the shown flags of the last layout. The overflow button that was clicked is itself
// shown and so is left out, as are items hidden on purpose.
LMenu BuildOverflowMenu(std::span<const LTabbedToolBarItem> items)
{
    LMenu menu;
    bool separatorPending = false;
    for (const LTabbedToolBarItem& item : items) {
        if (item.IsGap()) {
            // A gap counts only once the menu has an entry, and it is added only when another
            // entry follows. The menu therefore never starts or ends with a separator, and
            // adjacent gaps give just one.
            separatorPending = menu.GetItemCount() > 0;
            continue;
        }
        if (item.shown || item.hidden)
            continue;
        if (std::exchange(separatorPending, false))
            menu.AddSeparator();
        // A split item has two commands but gets one entry, which prefers the command of its
        // arrow.
        const int command = item.kind.split && item.secondCommand > 0 ? item.secondCommand : item.command;
        menu.AddItemWithShortcut(command, item.kind.split ? item.caption + "..." : item.caption, item.shortcut);
        menu.CheckItem(command, item.checked);
    }
    return menu;
}

} // namespace

// The order settles overlaps: the help icon wins over tabs that reach it, and tabs win over share
// icons. The index refers to m_tabs, the current items or kShareButtons, depending on the kind.
LTabbedToolBar::Spot LTabbedToolBar::HitTest(int x, int y) const
{
    if (HelpRect(GetWidth()).Inflated(1, 1).Contains(x, y))
        return {Spot::Kind::Help};
    for (int index = 0; index < std::ssize(m_tabs); ++index) {
        if (m_tabs[index].rect.Contains(x, y))
            return {Spot::Kind::Tab, index};
    }
    const std::span items = CurrentItems();
    for (int index = 0; index < std::ssize(items); ++index) {
        const LTabbedToolBarItem& item = items[index];
        if (!item.shown || item.IsGap() || !item.rect.Contains(x, y))
            continue;
        const bool onArrow = item.kind.split && x >= item.rect.right - kArrowAreaWidth;
        return {onArrow ? Spot::Kind::ItemArrow : Spot::Kind::Item, index};
    }
    return AreShareIconsShown() ? HitTestShareIcons(x, y) : Spot{};
}

// Does not ask whether the icons are shown, because OnRButtonDown needs their places while they
// are hidden.
LTabbedToolBar::Spot LTabbedToolBar::HitTestShareIcons(int x, int y) const
{
    for (int index = 0; index < kShareButtonCount; ++index) {
        if (ShareButtonRect(GetWidth(), index).Inflated(2, 0).Contains(x, y))
            return {Spot::Kind::Share, index};
    }
    return {};
}

bool LTabbedToolBar::IsStillOn(Spot pressed, int x, int y) const
{
    // A tab allows the release a little outside its rectangle, even over a neighbouring tab. Other
    // spots must match exactly, so moving from a split item's face to its arrow cancels the click.
    if (pressed.kind == Spot::Kind::Tab)
        return m_tabs[pressed.index].rect.Inflated(kTabReleaseSlack, kTabReleaseSlack).Contains(x, y);
    return HitTest(x, y) == pressed;
}

void LTabbedToolBar::SetPointerState(Spot hovered, Spot pressed)
{
    if (hovered == m_hovered && pressed == m_pressed)
        return;
    m_hovered = hovered;
    m_pressed = pressed;
    Invalidate();
}

void LTabbedToolBar::OnMouseMove(int x, int y)
{
    // During capture only the pressed spot can look hovered. m_pressed is kept while the pointer
    // is away, so coming back and releasing still counts as a click.
    if (HasMouseCapture())
        SetPointerState(IsStillOn(m_pressed, x, y) ? m_pressed : Spot{}, m_pressed);
    else
        SetPointerState(HitTest(x, y), m_resetTimer.IsArmed(kResetTimer) ? m_pressed : Spot{});
}

void LTabbedToolBar::OnLButtonDown(int x, int y)
{
    const Spot spot = HitTest(x, y);
    // Ends the pressed look of an earlier click, whose timer could otherwise cut the new one
    // short.
    m_resetTimer.KillAll();
    SetPointerState(spot, spot);

    const LTabbedToolBarItem* item = spot.IsItem() ? &CurrentItems()[spot.index] : nullptr;
    if (item && item->kind.role == Role::Overflow) {
        ShowOverflowMenu();
    } else if (item && (item->kind.dropDown || spot.kind == Spot::Kind::ItemArrow)) {
        // Without capture OnLButtonUp returns early, so the command is not posted a second time on
        // release.
        PostItemCommand(item->kind.dropDown ? item->command : item->secondCommand);
        m_resetTimer.SetTimer(kResetTimer, kPressedLookMs);
    } else {
        // A press on an empty place is captured too; Activate has no action for it.
        CaptureMouse();
    }
}

void LTabbedToolBar::OnLButtonUp(int x, int y)
{
    if (!HasMouseCapture())
        return;
    ReleaseMouseCapture();
    // Copied because the next line clears m_pressed.
    const Spot pressed = m_pressed;
    SetPointerState(HitTest(x, y), {});
    if (IsStillOn(pressed, x, y))
        Activate(pressed);
}

void LTabbedToolBar::Activate(Spot spot)
{
    if (spot.kind == Spot::Kind::Tab) {
        // Indexes here start at 0, while SelectTab is given 1 for the first tab.
        SelectTab(spot.index + 1);
    } else if (spot.kind == Spot::Kind::Help) {
        GetWindow()->OnHelp();
    } else if (spot.kind == Spot::Kind::Share) {
        GetWindow()->SendCommandToSelf(kShareButtons[spot.index].command);
    } else if (spot.kind == Spot::Kind::Item) {
        LTabbedToolBarTab& tab = m_tabs[m_selectedTab];
        LTabbedToolBarItem& item = tab.items[spot.index];
        // A radio item always ends up checked, even when it was before; other checkable items
        // toggle. This happens before the command is posted.
        if (item.kind.checkable)
            CheckItem(tab, item, item.kind.radio || !item.checked);
        PostItemCommand(item.command);
    }
}

void LTabbedToolBar::PostItemCommand(int command) const
{
    if (command > 0)
        GetWindow()->PostCommandToSelf(command);
}

// The menu is offered where the icons would be, too, so that they can be brought back.
void LTabbedToolBar::OnRButtonDown(int x, int y)
{
    // Uses HitTestShareIcons because HitTest skips the icons while they are hidden.
    if (!m_sharingAvailable || HitTestShareIcons(x, y).kind == Spot::Kind::None)
        return;
    LMenu menu;
    menu.BuildFromTable(kShareMenu);
    menu.EnableItem(kCommandHideShareIcons, AreShareIconsShown());
    menu.EnableItem(kCommandShowShareIcons, !AreShareIconsShown());
    SetPointerState({}, {});
    GetWindow()->TrackPopupMenuAtMouse(menu);
}

void LTabbedToolBar::ShowOverflowMenu()
{
    const LMenu menu = BuildOverflowMenu(CurrentItems());
    // Set even when the menu turns out empty, since the button was pressed either way.
    m_resetTimer.SetTimer(kResetTimer, kPressedLookMs);
    const PixelRect frame = GetWindow()->GetControlRect(GetControlId());
    if (menu.GetItemCount() > 0)
        GetWindow()->TrackPopupMenuAtPoint(menu, {frame.Right(), frame.Bottom()});
}

AreaToolTip LTabbedToolBar::GetToolTipAt(int x, int y) const
{
    const Spot spot = HitTest(x, y);
    if (spot.kind == Spot::Kind::Help)
        return {WithShortcut("Show the program help pages", kHelpShortcut), HelpRect(GetWidth())};
    if (spot.kind == Spot::Kind::Share)
        return {kShareButtons[spot.index].toolTip, ShareButtonRect(GetWidth(), spot.index)};
    if (!spot.IsItem())
        return {};
    const LTabbedToolBarItem& item = CurrentItems()[spot.index];
    // Both parts of a split item give the same tip and area.
    return {WithShortcut(item.toolTip, item.shortcut), item.rect};
}

} // namespace tolvane
