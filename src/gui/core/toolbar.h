// A plain toolbar along the top of a top-level window, built from a table.
#pragma once

#include "gui/core/toolbar_item.h"
#include "gui/core/window_base.h"

#include <span>

class QAction;
class QToolBar;

namespace tolvane {

class LWindow;

// The bar belongs to the window, and covers GetToolbarHeight() pixels of its client area. This is only a handle:
// with the window gone, or for a command that no item has, its operations do nothing.
class LToolBar {
public:
    // Replaces the window's toolbar, if it has one.
    LToolBar(LWindow& window, std::span<const ToolBarItem> items);

    void Show(bool show);
    bool IsVisible() const;

    void EnableItem(int command, bool enable);
    bool IsItemEnabled(int command) const;
    void ShowItem(int command, bool show);
    bool IsItemVisible(int command) const;
    void SelectItem(int command, bool select);
    bool IsItemSelected(int command) const;
    void SetItemLabel(int command, std::string_view label);
    void SetItemIcon(int command, ImageId icon);
    void SetItemToolTip(int command, std::string_view text);

    // Sent for the arrow of a split item, and for all of a drop-down item.
    void SetDropDownCommand(int command, int dropDownCommand);

    // In client pixels: where to open the drop-down.
    PixelRect GetItemRect(int command) const;

private:
    QToolBar* GetBar() const;
    QAction* FindAction(int command) const;

    WindowRef m_window;
};

} // namespace tolvane
