/*
 * Exercises a tree view through its item handles: building, numbering, scrolling, deleting,
 * dragging, label editing and the context menu. The fixture builds a small tree and is itself the
 * handler for drops and label edits, but those calls reach it only in the tests that register it.
 * Handles stay usable as arguments after their items are gone, and several expectations rest on
 * that. Mouse positions come from item rectangles, so an item must be in view before it is clicked
 * or dragged.
 */
#include "control_fixture.h"

namespace tolvane {
namespace {

constexpr int kTree = 1;
constexpr int kSelectionChanged = 7;

// Starts with four items: Disc holds Photos and a.txt, and Photos holds cat.jpg. The selection
// command is set after they are added.
class TreeView : public ControlTest, public LTreeViewDragHandler, public LTreeViewLabelEditHandler {
protected:
    TreeView()
    {
        window.AddTreeView(kTree, {.editable = true});
        window.MoveControl(kTree, 10, 10, 300, 150);
        root = Add("Disc", {});
        folder = Add("Photos", root);
        inner = Add("cat.jpg", folder);
        file = Add("a.txt", root);
        window.SetTreeSelectionCommand(kTree, kSelectionChanged);
    }

    LTreeItem Add(std::string_view text, LTreeItem parent)
    {
        return window.AddTreeItemLast(kTree, text, -1, 0, parent);
    }

    PixelRect RectOf(LTreeItem item) const
    {
        PixelRect rect;
        EXPECT_TRUE(window.GetTreeItemRect(kTree, item, rect));
        return rect;
    }

    // Walks the shown rows by index until there is no item; the number of texts gathered so far is
    // the next index. Children of a collapsed item are not included.
    Texts ShownItems() const
    {
        Texts texts;
        while (const LTreeItem item = window.GetTreeItemAt(kTree, static_cast<int>(texts.size())))
            texts.push_back(window.GetTreeItemText(kTree, item));
        return texts;
    }

    // As an owner would: the dragged item is deleted and made anew.
    void OnDropItem(int, LTreeItem target) override
    {
        // The dragged item is not passed in, so it is taken from the selection, which the press
        // that began the drag has set.
        const LTreeItem moved = window.GetTreeSelection(kTree);
        // The text has to be copied before the deletion, as the handle of a deleted item gives an
        // empty text.
        const std::string text = window.GetTreeItemText(kTree, moved);
        window.DeleteTreeItem(kTree, moved);
        Add(text, target);
    }

    // The "!" shows that a label came from here and not from the control. An empty text leaves the
    // label alone.
    void OnEndLabelEdit(int, LTreeItem item, const std::string& text) override
    {
        if (!text.empty())
            window.SetTreeItemText(kTree, item, text + "!");
    }

    LTreeItem root, folder, inner, file;
};

TEST_F(TreeView, KeepsInsertionOrderAndNumbersOnlyWhatIsShown)
{
    const LTreeItem first = window.AddTreeItemFirst(kTree, "z", -1, 42, root);
    EXPECT_EQ(ShownItems(), (Texts{"Disc", "z", "Photos", "cat.jpg", "a.txt"}));
    EXPECT_EQ(window.GetTreeItemData(kTree, window.GetTreeFirstChild(kTree, root)), 42);
    EXPECT_EQ(window.GetTreeNextSibling(kTree, first), folder);
    EXPECT_FALSE(window.GetTreeNextSibling(kTree, file));
    EXPECT_FALSE(window.GetTreeItemParent(kTree, root));

    window.SelectTreeItem(kTree, inner);
    // Eight pixels left of the item's rectangle is the mark that folds Photos up.
    user.Click(kTree, {RectOf(folder).x - 8, Middle(RectOf(folder)).y});
    // Folding hides cat.jpg, so it has no index and a.txt moves from 4 to 3. The count still
    // includes hidden items, and the selection passes from the hidden child to its parent.
    EXPECT_EQ(window.GetTreeItemIndex(kTree, inner), -1);
    EXPECT_EQ(window.GetTreeItemIndex(kTree, file), 3);
    EXPECT_EQ(window.GetTreeItemCount(kTree), 5);
    EXPECT_EQ(window.GetTreeSelection(kTree), folder);

    window.SelectTreeItem(kTree, inner);
    // Selecting a hidden item unfolds its parent again, which puts it back at index 3.
    EXPECT_EQ(window.GetTreeItemIndex(kTree, inner), 3);
}

TEST_F(TreeView, TheNewestItemIsScrolledIntoView)
{
    LTreeItem last;
    for (int count = 0; count < 100; ++count)
        last = Add("more", folder);
    PixelRect rect;
    EXPECT_TRUE(window.GetTreeItemRect(kTree, last, rect));
    // False means that the item is out of view, but the rectangle is filled in all the same: root
    // now lies above the top edge, at a negative y.
    EXPECT_FALSE(window.GetTreeItemRect(kTree, root, rect));
    EXPECT_LT(rect.y, 0);
}

TEST_F(TreeView, DeletedItemsTakeTheirChildrenAndSelectionAlongAndLeaveHarmlessHandles)
{
    window.SelectTreeItem(kTree, inner);
    window.TakeCommands();
    EXPECT_TRUE(window.DeleteTreeItem(kTree, folder));
    // Photos takes the selected cat.jpg with it, and the lost selection is reported once.
    EXPECT_EQ(window.TakeCommands(), Commands{kSelectionChanged});
    EXPECT_FALSE(window.GetTreeSelection(kTree));
    EXPECT_EQ(window.GetTreeItemCount(kTree), 2);

    // Both handles are stale now: deleting through one fails, and adding under the other gives an
    // empty handle.
    EXPECT_FALSE(window.DeleteTreeItem(kTree, inner));
    EXPECT_FALSE(Add("orphan", folder));
    window.DeleteAllTreeItems(kTree);
    EXPECT_EQ(window.GetTreeItemText(kTree, root), "");
}

TEST_F(TreeView, ADropOnAnItemGoesToTheHandler)
{
    Attach(window, kTree);
    user.Drag(kTree, Middle(RectOf(file)), {100, 140});
    // This point is on no item, so the handler was not called; it would have deleted the item
    // behind this handle.
    EXPECT_EQ(window.GetTreeItemParent(kTree, file), root);
    user.Drag(kTree, Middle(RectOf(file)), Middle(RectOf(folder)));
    // The handler has made a.txt anew as the last child of Photos, right after cat.jpg. One item
    // deleted and one added keep the count at 4.
    EXPECT_EQ(window.GetTreeItemText(kTree, window.GetTreeNextSibling(kTree, inner)), "a.txt");
    EXPECT_EQ(window.GetTreeItemCount(kTree), 4);
}

TEST_F(TreeView, OnlyTheHandlerChangesALabel)
{
    window.SetTreeEditHandler(kTree, this);
    window.EditTreeItem(kTree, file);
    // Editing starts with the whole label selected, so Backspace empties it and the handler, given
    // an empty text, keeps the old one.
    user.PressKey(kKeyBackspace);
    user.PressKey(kKeyReturn);
    EXPECT_EQ(window.GetTreeItemText(kTree, file), "a.txt");

    user.Click(kTree, Middle(RectOf(file)));
    user.PressKey(FunctionKey(2));
    user.Type("b");
    // Losing the focus ends the edit like Return does and hands "b" to the handler.
    window.LoseEditControlFocus();
    EXPECT_EQ(window.GetTreeItemText(kTree, file), "b!");
}

TEST_F(TreeView, ARightClickSelectsBeforeItAsksForTheMenu)
{
    window.SetTreeCommandForKey(kTree, 8);
    user.RightClick(kTree, Middle(RectOf(file)));
    // The selection command comes first, so an owner that opens a menu on 8 can already act on the
    // selected item.
    EXPECT_EQ(window.TakeCommands(), (Commands{kSelectionChanged, 8}));
    EXPECT_EQ(window.GetTreeSelection(kTree), file);
}

} // namespace
} // namespace tolvane
