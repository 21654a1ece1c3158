// A scrolling grid of icons with captions, one of which can be selected by the mouse, by the arrow keys, or by typing
// the beginning of its caption. Windows reach it through their icon gallery calls.
#pragma once

#include "base/window_timers.h"
#include "gui/core/item_data.h"
#include "gui/paint/gui_image.h"
#include "gui/paint/scroll_paint_control.h"

namespace tolvane {

// The selection command may close the window, so sending it is the last thing that any operation does to the grid.
class LThumbnailGrid : public LScrollPaintControl {
public:
    static constexpr int kNone = -1;
    // The one group that a grid has.
    static constexpr int kDefaultGroup = -1;

    LThumbnailGrid();

    static LThumbnailGrid* FromView(ViewHandle view);
    void Attach(LWindowBase& window, int id) override;

    // Cells grow to hold their icon and two lines of caption.
    void SetIconWidth(int width);
    void SetIconHeight(int height);
    void SetCellWidth(int width) { m_cell.width = width; }
    void SetCellHeight(int height);
    LSize GetIconSize() const { return m_icon; }
    LSize GetCellSize() const { return m_cell; }

    // Returns the index by which items refer to it.
    int AddIcon(const LGuiImage& icon);
    // Replaces the icons, skipping those that do not load, and clears the selection.
    void SetIcons(std::span<const ImageId> ids);

    // Returns the item's index; kNone for a group that does not exist.
    int AddItem(int icon, std::string_view caption, LItemData data, int group = kDefaultGroup);
    // Keeps the icons, and sends no command.
    void Clear();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    LItemData GetItemAt(int index) const { return HasItem(index) ? m_items[index].data : LItemData{}; }

    void SetSelectionCommand(int command) { m_selectionCommand = command; }
    int GetSelection() const { return m_selection; }
    bool IsItemSelected(int index) const { return index != kNone && index == m_selection; }
    std::string GetSelectedItemText() const { return HasItem(m_selection) ? m_items[m_selection].caption : ""; }
    // kNone clears the selection; any other index without an item is ignored.
    void SelectItem(int index);
    void ClearSelection() { SelectItem(kNone); }
    // Selects the first item whose caption is the text, or begins with it, in any letter case. Returns it or kNone.
    int SelectByText(std::string_view text, bool exact);

    void ScrollToItem(int index);
    // From the top of the contents, whatever the scroll position.
    LRectangle GetItemRect(int index) const;
    int HitTest(int x, int contentsY) const;

protected:
    LSize PaintContents(LPaintContext& context) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override { SelectItem(HitTest(x, y + GetScrollY())); }
    bool OnKeyDown(LKey key) override;
    bool OnKeyRepeat(LKey key) override { return OnKeyDown(key); }

private:
    struct Item {
        int icon;
        std::string caption;
        LItemData data;
    };

    bool HasItem(int index) const { return index >= 0 && index < GetItemCount(); }
    int FindByText(std::string_view text, bool exact) const;
    void RevealAndSelect(int index);

    // thumbnail_grid_paint.cpp
    int Columns(int width) const;
    int RowHeight() const;
    LRectangle IconRect(int index) const;
    LRectangle CaptionRect(int index) const;
    void PaintItem(LPaintContext& context, int index) const;

    // thumbnail_grid_input.cpp
    bool ScrollByKey(LKey key);
    bool MoveSelectionByKey(LKey key);
    bool TypeAhead(LKey key);

    LSize m_icon;
    LSize m_cell;
    LGuiImageList m_icons;
    std::vector<Item> m_items;
    int m_selection = kNone;
    int m_justSelected = kNone; // by the press of the click in progress
    int m_selectionCommand = kNoCommand;
    std::string m_typed;
    LWindowTimers m_typingPause;
};

} // namespace tolvane
