// Tree views: one column of items, each with a text, an image, a value of the caller's and any number of children.
#pragma once

#include "gui/core/item_data.h"
#include "gui/core/window_base.h"
#include "gui/paint/gui_image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class LNativeTreeView;

// Names an item. The empty handle is no item, or as a parent the top level. That of a deleted item finds nothing.
struct LTreeItem {
    uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    bool operator==(const LTreeItem&) const = default;
};

struct LTreeFlags {
    bool editable = false;
    bool checkBoxes = false;
};

// The tree never stores an edited text: the handler accepts it with SetTreeItemText.
class LTreeViewLabelEditHandler {
public:
    virtual ~LTreeViewLabelEditHandler() = default;
    virtual void OnEndLabelEdit(int treeId, LTreeItem item, const std::string& text) = 0;
};

// Lets the items of a tree be dragged onto one another. Moving the item is up to the handler.
class LTreeViewDragHandler {
public:
    virtual ~LTreeViewDragHandler() { Detach(); }

    void Attach(LWindowBase& window, int treeId);
    void Detach();
    // Abandons a drag in progress.
    void ResetTreeDraggingSession();

    // The dragged item is the selected one.
    virtual void OnDropItem(int treeId, LTreeItem target) = 0;

private:
    std::weak_ptr<LNativeTreeView> m_dragTree;
};

// Items stay in the order in which they were added.
class LTreeViewControls : public virtual LWindowBase {
public:
    void AddTreeView(int id, const LTreeFlags& flags = {});
    void SetTreeEditable(int id, bool editable);
    void SetTreeEditHandler(int id, LTreeViewLabelEditHandler* handler);
    void SetTreeSelectionCommand(int id, int command);
    void SetTreeCommandForKey(int id, int command); // sent on a right click

    // Both append to the list that image indexes refer to. SetTreeIcon returns the new index, or -1.
    void SetTreeImages(int id, const std::vector<ImageId>& images);
    int SetTreeIcon(int id, const LGuiImage& icon);

    // The new item's ancestors are expanded and it is scrolled into view.
    LTreeItem AddTreeItemFirst(int id, std::string_view text, int imageIndex, LItemData data, LTreeItem parent = {});
    LTreeItem AddTreeItemLast(int id, std::string_view text, int imageIndex, LItemData data, LTreeItem parent = {});
    // A position past the end appends.
    LTreeItem InsertTreeItem(int id, std::string_view text, int imageIndex, LItemData data, LTreeItem parent,
                             int position);
    bool DeleteTreeItem(int id, LTreeItem item); // with all that lies below it
    void DeleteAllTreeItems(int id);
    int GetTreeItemCount(int id) const; // at every depth, shown or not

    std::string GetTreeItemText(int id, LTreeItem item) const;
    void SetTreeItemText(int id, LTreeItem item, std::string_view text);
    LItemData GetTreeItemData(int id, LTreeItem item) const;
    void SetTreeItemData(int id, LTreeItem item, LItemData data);
    void SetTreeItemImage(int id, LTreeItem item, int imageIndex);

    LTreeItem GetTreeRoot(int id) const { return GetTreeFirstChild(id, {}); }
    LTreeItem GetTreeItemParent(int id, LTreeItem item) const;
    LTreeItem GetTreeFirstChild(int id, LTreeItem item) const;
    LTreeItem GetTreeNextSibling(int id, LTreeItem item) const;
    bool TreeItemHasChildren(int id, LTreeItem item) const { return item && GetTreeFirstChild(id, item); }

    // Rows count the items that are shown. An item inside a collapsed one has the index -1.
    int GetTreeItemIndex(int id, LTreeItem item) const;
    LTreeItem GetTreeItemAt(int id, int row) const;
    // The item's row, from the top-left corner of the tree control. True when all of it is in view.
    bool GetTreeItemRect(int id, LTreeItem item, PixelRect& rect) const;

    LTreeItem GetTreeSelection(int id) const;
    void SelectTreeItem(int id, LTreeItem item); // brings it into view; the empty handle clears the selection
    void ExpandTreeItem(int id, LTreeItem item);
    void EditTreeItem(int id, LTreeItem item);

    // Suspends drawing; the calls nest.
    void BeginTreeUpdate(int id);
    void EndTreeUpdate(int id);
};

} // namespace tolvane
