// A menu as plain data: a tree of items that carry command ids. It becomes a native menu only while it is open.
//
// Titles may have '&' markers and a text after a tab; both are dropped. An operation on a command applies to every
// item of the tree that has it, and does nothing if there is none.
#pragma once

#include "gui/core/commands.h"
#include "gui/core/key.h"
#include "gui/core/view.h"
#include "gui/paint/gui_image.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct MenuItem {
    enum class Kind { Command, Separator, Submenu };

    Kind kind = Kind::Command;
    int command = kNoCommand;
    std::string title;
    std::string toolTip;
    LKey key;
    LGuiImage image;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    std::vector<MenuItem> items; // of a submenu
};

// One row of a menu table. A row with a command below -1 is an item with the opposite command and no image.
struct MenuTableRow {
    int command = 0;
    const char* title = nullptr;
    ImageId image = ImageId::None;
};

constexpr MenuTableRow BeginSubmenu(const char* title)
{
    return {-1, title};
}
constexpr MenuTableRow kEndSubmenu{-1};
constexpr MenuTableRow kMenuSeparator{0};

class LMenu {
public:
    // Items take their keys from the table, which must outlive the menu.
    explicit LMenu(AcceleratorTable shortcuts = {}) : m_shortcuts(shortcuts) {}

    void AddItem(int command, std::string_view title);
    void AddItemWithShortcut(int command, std::string_view title, LKey key);
    void AddItemWithImage(int command, std::string_view title, LGuiImage image);
    void AddSeparator();

    // With `merge`, the items of an existing submenu of that title move to the end of the new one.
    void AddSubmenu(const LMenu& submenu, std::string_view title, bool merge = false);

    // Appends the table's rows. A submenu replaces one of the same title.
    void BuildFromTable(std::span<const MenuTableRow> table, AcceleratorTable shortcuts = {});

    // Next to the first item with the reference command, wherever that is.
    void InsertItemBefore(int reference, int command, std::string_view title);
    void InsertItemAfter(int reference, int command, std::string_view title);
    void InsertSeparatorBefore(int reference, int separatorCommand = kNoCommand);

    void RemoveItem(int command);
    void RemoveSubmenu(std::string_view title);
    void Clear() { m_items.clear(); }

    void EnableItem(int command, bool enable);
    void EnableSubmenu(std::string_view title, bool enable); // at any depth
    void CheckItem(int command, bool checked);
    void ShowItem(int command, bool show);
    void SetItemTitle(int command, std::string_view title);
    void SetItemToolTip(int command, std::string_view text);
    void SetItemShortcut(int command, LKey key);
    void SetItemImage(int command, const LGuiImage& image);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<MenuItem>& GetItems() const { return m_items; }
    const MenuItem* FindItem(int command) const;
    bool IsItemEnabled(int command) const;

    // The keys of all visible items.
    std::vector<Accelerator> GetAccelerators() const;

private:
    MenuItem MakeItem(int command, std::string_view title) const;
    void Insert(int reference, int offset, MenuItem item);
    void ForEachItem(int command, const std::function<void(MenuItem&)>& change);
    std::vector<MenuItem> ReadTable(std::span<const MenuTableRow>& rows, AcceleratorTable shortcuts) const;

    std::vector<MenuItem> m_items;
    AcceleratorTable m_shortcuts;
};

// Opens the menu with its top left corner, or its top right one, at a point of the screen. Returns the chosen
// command, or kNoCommand, and sends it nowhere; windows use TrackPopupMenuAtMouse.
int ShowPopupMenu(const LMenu& menu, ViewHandle owner, PixelPoint screenPoint, bool toTheLeft = false);

// A context menu asked for from the keyboard belongs at the control's selection, not at the pointer. A control sets
// that point on the screen while it asks for its menu.
class KeyboardMenuPoint {
public:
    explicit KeyboardMenuPoint(PixelPoint screenPoint);
    KeyboardMenuPoint(const KeyboardMenuPoint&) = delete;
    KeyboardMenuPoint& operator=(const KeyboardMenuPoint&) = delete;
    ~KeyboardMenuPoint();

    // Null unless a control is asking for its menu from the keyboard.
    static const PixelPoint* Get();

private:
    const PixelPoint m_point;
    const KeyboardMenuPoint* m_previous;
};

} // namespace tolvane
