/*
 * Keeps the grid's icons, items and selection, all linked by index: an item names its icon by
 * position in m_icons, and m_selection is a position in m_items. Selection changes pass through
 * SelectItem, which repaints and then sends the selection command to the window; Clear alone
 * resets the selection directly. The search by text only finds an index, and its callers decide
 * whether to select or also scroll.
 */
#include "gui/controls/thumbnail_grid.h"

#include "base/text.h"
#include "gui/core/window.h"
#include "gui/widgets/qt_conversions.h"

namespace tolvane {

// When typing pauses, the typed text is dropped, so the next character starts a new search.
LThumbnailGrid::LThumbnailGrid() : m_typingPause([this](int) { m_typed.clear(); })
{
    SetDimWhenDisabled(false);
}

LThumbnailGrid* LThumbnailGrid::FromView(ViewHandle view)
{
    return dynamic_cast<LThumbnailGrid*>(FindPaintControlForView(view));
}

void LThumbnailGrid::Attach(LWindowBase& window, int id)
{
    LScrollPaintControl::Attach(window, id);
    SetFocusPolicy(FocusPolicy::ByClickOrTab);
}

int LThumbnailGrid::AddIcon(const LGuiImage& icon)
{
    m_icons.push_back(icon);
    return static_cast<int>(m_icons.size()) - 1;
}

void LThumbnailGrid::SetIcons(std::span<const ImageId> ids)
{
    m_icons.clear();
    for (const ImageId id : ids) {
        // A skipped icon leaves no gap: of three ids whose second does not load, the third gets
        // index 1.
        if (const LGuiImage icon(id); !icon.IsEmpty())
            AddIcon(icon);
    }
    UpdateLayout();
    // Comes last because it may send the selection command. With nothing selected it does nothing.
    ClearSelection();
}

int LThumbnailGrid::AddItem(int icon, std::string_view caption, LItemData data, int group)
{
    if (group != kDefaultGroup)
        return kNone;
    m_items.push_back({icon, std::string(CutUtf8(caption)), data});
    return GetItemCount() - 1;
}

void LThumbnailGrid::Clear()
{
    m_items.clear();
    // Set directly, as SelectItem would send the selection command; the window gets kNoCommand
    // instead.
    m_selection = kNone;
    UpdateLayout();
    if (IsAttached())
        GetWindow()->SendCommandToSelf(kNoCommand);
}

void LThumbnailGrid::SelectItem(int index)
{
    // Selecting the selected item again sends nothing, which also ends any loop between the grid
    // and a window that answers by selecting.
    if (index == m_selection || (index != kNone && !HasItem(index)))
        return;
    m_selection = index;
    Invalidate();
    if (IsAttached())
        GetWindow()->SendCommandToSelf(m_selectionCommand);
}

int LThumbnailGrid::SelectByText(std::string_view text, bool exact)
{
    const int index = FindByText(text, exact);
    if (index != kNone)
        SelectItem(index);
    return index;
}

int LThumbnailGrid::FindByText(std::string_view text, bool exact) const
{
    const QString wanted = ToQt(text);
    for (int index = 0; index < GetItemCount(); ++index) {
        const QString caption = ToQt(m_items[index].caption);
        // A prefix of equal length is the whole caption: "blue" finds "Blue sky" only when exact
        // is false.
        if (caption.startsWith(wanted, Qt::CaseInsensitive) && (!exact || caption.size() == wanted.size()))
            return index;
    }
    return kNone;
}

void LThumbnailGrid::ScrollToItem(int index)
{
    if (!HasItem(index))
        return;
    const LRectangle cell = GetItemRect(index);
    // Scrolls no further than needed: in a view 300 high at scroll 0, a cell ending at 420 scrolls
    // to 120.
    if (cell.bottom > GetScrollY() + GetHeight())
        ScrollTo(cell.bottom - GetHeight());
    else if (cell.top < GetScrollY())
        ScrollTo(cell.top);
}

void LThumbnailGrid::RevealAndSelect(int index)
{
    // A failed search passes kNone, which must leave the selection alone; SelectItem would take it
    // as a request to clear.
    if (!HasItem(index))
        return;
    ScrollToItem(index);
    SelectItem(index);
}

} // namespace tolvane
