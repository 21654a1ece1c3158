// The main window's ribbon: a strip of tabs, with help and share icons at its right end, above the buttons of the
// selected tab. It reaches its window only through commands.
#pragma once

#include "base/window_timers.h"
#include "gui/controls/tabbed_toolbar_model.h"
#include "gui/paint/paint_control.h"

namespace tolvane {

class LTabbedToolBar : public LPaintControl {
public:
    LTabbedToolBar();

    // Adds the control to the window. The accelerators give the items their shortcut texts.
    void AttachToWindow(LWindow& window, std::span<const LTabbedToolBarTabDef> tabs, AcceleratorTable accelerators,
                        int id);
    // Places the toolbar across the window at `y`, and returns the y below it.
    int Layout(int y, int width);

    // Tabs count from 1. A tab that was not selected sends its id as a command.
    void SelectTab(int number);
    int GetSelectedTab() const { return m_selectedTab + 1; }

    // These act on the first item with that command in each tab.
    void SetItemHidden(int command, bool hidden);
    // An item that is not enabled still sends its command.
    void SetItemEnabled(int command, bool enabled);
    // A radio item is unchecked only by checking another.
    void SetItemChecked(int command, bool checked);

    // Passes on to the window's menu bar.
    void EnableMenuItem(int command, bool enable);

    // The answers to kCommandHideShareIcons and kCommandShowShareIcons.
    void HideShareIcons() { SetShareIconsWanted(false); }
    void ShowShareIcons() { SetShareIconsWanted(true); }
    // While they would lead nowhere, neither the icons nor their menu are there.
    void SetSharingAvailable(bool available);
    // They also give way to the tabs when the window is narrow.
    bool AreShareIconsShown() const { return m_sharingAvailable && m_shareIconsWanted && m_shareIconsFit; }

    std::span<const LTabbedToolBarTab> GetTabs() const { return m_tabs; }
    // In the selected tab; null if it has none with that command.
    const LTabbedToolBarItem* FindItem(int command) const;

    void Paint(LPaintContext& context) override;
    AreaToolTip GetToolTipAt(int x, int y) const override;

protected:
    void OnSize() override { Rearrange(); }
    void OnMouseMove(int x, int y) override;
    void OnMouseLeave() override { SetPointerState({}, {}); }
    void OnLButtonDown(int x, int y) override;
    void OnLButtonDblClk(int x, int y) override { OnLButtonDown(x, y); }
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;

private:
    // Something that the pointer can be on.
    struct Spot {
        enum class Kind { None, Tab, Item, ItemArrow, Help, Share };

        Kind kind = Kind::None;
        int index = 0;

        bool IsItem() const { return kind == Kind::Item || kind == Kind::ItemArrow; }
        bool operator==(const Spot&) const = default;
    };

    std::span<const LTabbedToolBarItem> CurrentItems() const;
    void SetItemFlag(int command, bool LTabbedToolBarItem::*flag, bool value);
    void SetShareIconsWanted(bool wanted);
    void Rearrange();

    // tabbed_toolbar_mouse.cpp
    Spot HitTest(int x, int y) const;
    Spot HitTestShareIcons(int x, int y) const;
    bool IsStillOn(Spot pressed, int x, int y) const;
    void SetPointerState(Spot hovered, Spot pressed);
    void Activate(Spot spot);
    void PostItemCommand(int command) const;
    void ShowOverflowMenu();

    // tabbed_toolbar_paint.cpp
    bool LooksPressed(Spot spot) const { return m_pressed == spot && m_hovered == spot; }
    void PaintStrip(LPaintContext& context) const;
    void PaintStripIcon(LPaintContext& context, Spot spot, ImageId image, const LRectangle& rect) const;

    std::vector<LTabbedToolBarTab> m_tabs;
    int m_selectedTab = 0;
    bool m_sharingAvailable = true;
    bool m_shareIconsWanted = true;
    bool m_shareIconsFit = true;
    Spot m_hovered;
    Spot m_pressed;
    LWindowTimers m_resetTimer;
};

} // namespace tolvane
