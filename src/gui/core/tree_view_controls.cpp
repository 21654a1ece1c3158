/*
 * Turns calls that name a tree by control id and an item by handle into work on the native tree
 * view. Getters and setters look up the control afresh, and then the row where an item is named,
 * so the class keeps no pointers that could go stale. Where a lookup finds nothing, setters do
 * nothing and getters return an empty handle, an empty text, 0, -1 or false. Drag handling is the
 * exception: a handler remembers its tree through a weak reference between Attach and Detach.
 */
#include "gui/core/tree_view_controls.h"

#include "base/text.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/tree_view.h"

#include <algorithm>
#include <climits>

namespace tolvane {
namespace {

LNativeTreeView* GetTreeViewOf(const LWindowBase& window, int id)
{
    return FindControl<LNativeTreeView>(window, id);
}

// A row found here also proves that the tree exists, which is why callers go on to use
// GetTreeViewOf() without a null check.
Row* FindRow(const LWindowBase& window, int id, LTreeItem item)
{
    const auto* tree = GetTreeViewOf(window, id);
    return tree ? tree->Rows().Find(item.id) : nullptr;
}

// The empty handle stands for the parent of the top-level items.
Row* FindParent(const LWindowBase& window, int id, LTreeItem item)
{
    // With no tree, even the empty handle falls through to FindRow(), which then returns null.
    const auto* tree = GetTreeViewOf(window, id);
    return tree && !item ? &tree->Rows().Root() : FindRow(window, id, item);
}

// Null becomes the empty handle, so a walk by first child and next sibling ends on a handle that
// tests false.
LTreeItem HandleOf(const Row* row)
{
    return {row ? row->Id() : 0};
}

} // namespace

void LTreeViewDragHandler::Attach(LWindowBase& window, int treeId)
{
    // A handler serves one tree at a time. If the new id finds no tree, it ends up attached to
    // none.
    Detach();
    if (auto* tree = GetTreeViewOf(window, treeId)) {
        tree->SetDragHandler(this);
        m_dragTree = tree->Reference();
    }
}

void LTreeViewDragHandler::Detach()
{
    // Must come before the exchange below, which empties the reference that the reset needs to
    // reach the tree.
    ResetTreeDraggingSession();
    // The member is emptied first, so a second call, such as the destructor's, does nothing. A
    // tree that is already destroyed yields null from lock() and is left alone.
    if (const auto tree = std::exchange(m_dragTree, {}).lock())
        tree->SetDragHandler(nullptr);
}

void LTreeViewDragHandler::ResetTreeDraggingSession()
{
    if (const auto tree = m_dragTree.lock())
        tree->ResetDraggingSession();
}

void LTreeViewControls::AddTreeView(int id, const LTreeFlags& flags)
{
    AddControl<LNativeTreeView>(*this, id, kUnplacedRect, flags);
}

void LTreeViewControls::SetTreeEditable(int id, bool editable)
{
    if (auto* tree = GetTreeViewOf(*this, id))
        tree->Model().SetColumnEditable(0, editable);
}

void LTreeViewControls::SetTreeEditHandler(int id, LTreeViewLabelEditHandler* handler)
{
    if (auto* tree = GetTreeViewOf(*this, id))
        tree->SetEditHandler(handler);
}

void LTreeViewControls::SetTreeSelectionCommand(int id, int command)
{
    SetControlCommand(id, CommandKey::Selection, command);
}

void LTreeViewControls::SetTreeCommandForKey(int id, int command)
{
    SetControlCommand(id, CommandKey::ContextMenu, command);
}

void LTreeViewControls::SetTreeImages(int id, const std::vector<ImageId>& images)
{
    if (auto* tree = GetTreeViewOf(*this, id))
        tree->AddImages(images);
}

int LTreeViewControls::SetTreeIcon(int id, const LGuiImage& icon)
{
    auto* tree = GetTreeViewOf(*this, id);
    return tree ? tree->AddImage(icon) : -1;
}

LTreeItem LTreeViewControls::AddTreeItemFirst(int id, std::string_view text, int imageIndex, LItemData data,
                                              LTreeItem parent)
{
    return InsertTreeItem(id, text, imageIndex, data, parent, 0);
}

LTreeItem LTreeViewControls::AddTreeItemLast(int id, std::string_view text, int imageIndex, LItemData data,
                                             LTreeItem parent)
{
    // InsertTreeItem() clamps this to the number of children, which is the place after the last
    // one.
    return InsertTreeItem(id, text, imageIndex, data, parent, INT_MAX);
}

LTreeItem LTreeViewControls::InsertTreeItem(int id, std::string_view text, int imageIndex, LItemData data,
                                            LTreeItem parent, int position)
{
    // A parent handle that no longer names an item gives null, so nothing is added; the new item
    // does not land at the top level instead.
    Row* row = FindParent(*this, id, parent);
    if (!row)
        return {};
    // Under a parent with 3 children, position 7 becomes 3 (append) and -2 becomes 0 (first).
    position = std::clamp(position, 0, row->ChildCount());
    return HandleOf(&GetTreeViewOf(*this, id)->AddItem(*row, position, {{std::string(text)}, data, imageIndex}));
}

bool LTreeViewControls::DeleteTreeItem(int id, LTreeItem item)
{
    if (!FindRow(*this, id, item))
        return false;
    // A side effect to know of: the first top-level item is expanded here even when the deleted
    // item lies under another one.
    ExpandTreeItem(id, GetTreeRoot(id));
    GetTreeViewOf(*this, id)->DeleteRow(item.id);
    return true;
}

void LTreeViewControls::DeleteAllTreeItems(int id)
{
    if (auto* tree = GetTreeViewOf(*this, id))
        tree->DeleteAllRows();
}

int LTreeViewControls::GetTreeItemCount(int id) const
{
    const auto* tree = GetTreeViewOf(*this, id);
    return tree ? tree->Rows().Count() : 0;
}

// An empty result can mean an empty text or an item that was not found.
std::string LTreeViewControls::GetTreeItemText(int id, LTreeItem item) const
{
    const Row* row = FindRow(*this, id, item);
    return row ? std::string(CutUtf8(row->content.Text(0))) : std::string();
}

void LTreeViewControls::SetTreeItemText(int id, LTreeItem item, std::string_view text)
{
    if (Row* row = FindRow(*this, id, item))
        GetTreeViewOf(*this, id)->SetCellText(*row, 0, text);
}

LItemData LTreeViewControls::GetTreeItemData(int id, LTreeItem item) const
{
    const Row* row = FindRow(*this, id, item);
    return row ? row->content.data : 0;
}

void LTreeViewControls::SetTreeItemData(int id, LTreeItem item, LItemData data)
{
    // Written straight into the row, whereas a text goes through the view and an image through the
    // model.
    if (Row* row = FindRow(*this, id, item))
        row->content.data = data;
}

void LTreeViewControls::SetTreeItemImage(int id, LTreeItem item, int imageIndex)
{
    if (Row* row = FindRow(*this, id, item))
        GetTreeViewOf(*this, id)->Model().SetImage(*row, imageIndex);
}

LTreeItem LTreeViewControls::GetTreeItemParent(int id, LTreeItem item) const
{
    const Row* row = FindRow(*this, id, item);
    return HandleOf(row ? row->Parent() : nullptr);
}

LTreeItem LTreeViewControls::GetTreeFirstChild(int id, LTreeItem item) const
{
    // FindParent() accepts the empty handle and so yields the first top-level item; GetTreeRoot()
    // relies on this.
    const Row* row = FindParent(*this, id, item);
    return HandleOf(row ? row->Child(0) : nullptr);
}

LTreeItem LTreeViewControls::GetTreeNextSibling(int id, LTreeItem item) const
{
    const Row* row = FindRow(*this, id, item);
    return HandleOf(row ? row->NextSibling() : nullptr);
}

int LTreeViewControls::GetTreeItemIndex(int id, LTreeItem item) const
{
    const Row* row = FindRow(*this, id, item);
    return row ? GetTreeViewOf(*this, id)->Rows().ShownIndex(*row) : -1;
}

LTreeItem LTreeViewControls::GetTreeItemAt(int id, int row) const
{
    const auto* tree = GetTreeViewOf(*this, id);
    return HandleOf(tree ? tree->Rows().ShownRow(row) : nullptr);
}

bool LTreeViewControls::GetTreeItemRect(int id, LTreeItem item, PixelRect& rect) const
{
    // Cleared first, so the caller gets an empty rectangle when the item is not found.
    rect = {};
    const Row* row = FindRow(*this, id, item);
    if (!row)
        return false;
    auto* tree = GetTreeViewOf(*this, id);
    rect = FromQt(tree->CellRect(*row, 0));
    const PixelRect inView = FromQt(tree->viewport()->geometry());
    // The viewport's geometry is relative to the control, as the item's rectangle is. Only the
    // vertical extent counts: in a viewport from 0 to 200, a row at 190 with height 20 gives
    // false, though rect is still filled in, while a row wider than the view can give true.
    return rect.height > 0 && rect.y >= inView.y && rect.Bottom() <= inView.Bottom();
}

LTreeItem LTreeViewControls::GetTreeSelection(int id) const
{
    const auto* tree = GetTreeViewOf(*this, id);
    return HandleOf(tree ? tree->SelectedRow() : nullptr);
}

void LTreeViewControls::SelectTreeItem(int id, LTreeItem item)
{
    // The id is passed on without looking up the row, because the empty handle's 0 has a meaning
    // here.
    if (auto* tree = GetTreeViewOf(*this, id))
        tree->SelectRow(item.id);
}

void LTreeViewControls::ExpandTreeItem(int id, LTreeItem item)
{
    if (const Row* row = FindRow(*this, id, item)) {
        auto* tree = GetTreeViewOf(*this, id);
        // Opens this item alone; a collapsed ancestor stays collapsed and keeps it hidden.
        tree->expand(tree->Model().IndexOf(*row));
    }
}

void LTreeViewControls::EditTreeItem(int id, LTreeItem item)
{
    // The index is -1 for a missing tree, a missing item and one inside a collapsed parent, so
    // editing starts only on an item that is shown.
    if (GetTreeItemIndex(id, item) >= 0)
        GetTreeViewOf(*this, id)->EditCell(item.id, 0);
}

void LTreeViewControls::BeginTreeUpdate(int id)
{
    if (auto* tree = GetTreeViewOf(*this, id))
        tree->BeginUpdates();
}

void LTreeViewControls::EndTreeUpdate(int id)
{
    if (auto* tree = GetTreeViewOf(*this, id))
        tree->EndUpdates();
}

} // namespace tolvane
