/*
 * Keeps the tree control in step with the compilation's nodes by means of `m_items`, where a node
 * has an entry as long as it has an item. Additions are only noted, by their folder, and become
 * items at the next Update(); removals are carried out at once, while the node and its children
 * can still be walked. Renames and drops by the user go to the compilation, whose notifications
 * then change the tree, and Select() brings it up to date afterwards.
 */
#include "app/compilation/name_checks.h"
#include "app/mainwindow/compilation_views.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "base/text.h"

namespace tolvane {
namespace {

// These are positions in the image list that Create() sets, so both must keep the same order.
enum Icon { kDiscIcon, kFileIcon, kFolderIcon };

// Raises the flag at once and puts back its earlier value, not false, when the result is
// destroyed. A nested use thus leaves the flag raised until the outer one ends. The result must be
// kept in a variable, or the flag falls again in the same statement.
auto RaiseWhileInScope(bool& flag)
{
    return ScopeExit([&flag, before = std::exchange(flag, true)] { flag = before; });
}

// As standard error shows it: a control of text direction would make it read as another name, a line break would
// hide its end, and bytes that are no UTF-8 would all look alike.
std::string ShownName(const LFileSystemNode& node)
{
    return EscapeName(node.Name());
}

} // namespace

void DataTreeView::Create()
{
    m_window.AddTreeView(kDataTreeId, {.editable = true});
    m_window.SetTreeImages(kDataTreeId, {ImageId::DataCd, ImageId::File, ImageId::Folder});
    m_window.SetTreeEditHandler(kDataTreeId, this);
    m_window.SetTreeCommandForKey(kDataTreeId, kCommandContextMenu);
    m_window.SetTreeSelectionCommand(kDataTreeId, kCommandSelectionChanged);
    Attach(m_window, kDataTreeId);
}

void DataTreeView::Update()
{
    // A command sent by the control from inside a change may lead back here while the tree is half
    // changed. The folders noted by then stay in the set for a later call.
    if (m_changing)
        return;
    const auto changing = RaiseWhileInScope(m_changing);
    // The root has no parent under which NoteAdded could note it, so it gets its item here, at the
    // first call and again after Clear().
    if (const LFileSystemNode& root = m_compilation.Root(); !ItemOf(root)) {
        m_items[&root] = m_window.AddTreeItemLast(kDataTreeId, ShownName(root), kDiscIcon, ToItemData(&root));
        m_incompleteFolders.insert(&root);
    }
    // The set is taken out before the walk, so a folder noted meanwhile goes into the new set and
    // cannot upset the iteration.
    for (const LFileSystemNode* folder : std::exchange(m_incompleteFolders, {})) {
        InsertMissingChildren(*folder);
        m_window.ExpandTreeItem(kDataTreeId, ItemOf(*folder));
    }
}

void DataTreeView::InsertMissingChildren(const LFileSystemNode& folder)
{
    const LTreeItem parent = ItemOf(folder);
    // Counts the children that have an item as well, so a new one lands in its place: with "a" and
    // "c" shown and "b" added between them, "b" is inserted at position 1.
    int position = 0;
    for (const auto& child : folder.Children()) {
        if (!ItemOf(*child)) {
            m_items[child.get()] = m_window.InsertTreeItem(kDataTreeId, ShownName(*child), GetFileIconIndex(*child),
                                                           ToItemData(child.get()), parent, position);
            // The whole branch is inserted from here, which is why it is enough to note the
            // topmost folder that has an item.
            InsertMissingChildren(*child);
            if (child->IsDirectory())
                m_window.ExpandTreeItem(kDataTreeId, ItemOf(*child));
        }
        ++position;
    }
}

void DataTreeView::NoteAdded(const LFileSystemNode& node)
{
    // If the parent has no item yet, a folder above it is already noted and the descent from there
    // will reach this node. The node must have a parent, so the root may not be passed.
    if (ItemOf(*node.Parent()))
        m_incompleteFolders.insert(node.Parent());
}

void DataTreeView::NoteRenamed(const LFileSystemNode& node)
{
    if (!node.Parent())
        return m_window.SetTreeItemText(kDataTreeId, ItemOf(node), ShownName(node));
    // It has a new place among its siblings.
    Remove(node);
    // Remove() has forgotten the whole branch, so the next Update() builds the folder again with
    // all that is in it.
    NoteAdded(node);
}

void DataTreeView::Remove(const LFileSystemNode& node)
{
    const auto changing = RaiseWhileInScope(m_changing);
    // Looked up first, because Forget() erases the entry. Forgetting in turn comes before the
    // deletion, so that a command sent during it finds no node for the item.
    const LTreeItem item = ItemOf(node);
    Forget(node);
    m_window.DeleteTreeItem(kDataTreeId, item);
}

void DataTreeView::Clear()
{
    const auto changing = RaiseWhileInScope(m_changing);
    m_items.clear();
    m_incompleteFolders.clear();
    m_window.DeleteAllTreeItems(kDataTreeId);
}

void DataTreeView::Forget(const LFileSystemNode& node)
{
    m_items.erase(&node);
    m_incompleteFolders.erase(&node);
    // The descendants lose their items along with this one. An entry left behind would hold a
    // pointer to a node that may be gone.
    for (const auto& child : node.Children())
        Forget(*child);
}

LFileSystemNode* DataTreeView::NodeOf(LTreeItem item) const
{
    auto* node = FromItemData<LFileSystemNode>(m_window.GetTreeItemData(kDataTreeId, item));
    // The pointer is only compared here, not followed, so the data of a forgotten node gives null.
    // So does an item without data, as no null key is stored.
    return m_items.contains(node) ? node : nullptr;
}

LTreeItem DataTreeView::ItemOf(const LFileSystemNode& node) const
{
    const auto found = m_items.find(&node);
    return found == m_items.end() ? LTreeItem() : found->second;
}

LFileSystemNode& DataTreeView::SelectedFolder() const
{
    LFileSystemNode* node = SelectedNode();
    if (!node)
        return m_compilation.Root();
    return node->IsDirectory() ? *node : *node->Parent();
}

void DataTreeView::Select(const LFileSystemNode& node)
{
    // A node that was just added, renamed or moved has no item until this call.
    Update();
    m_window.SelectTreeItem(kDataTreeId, ItemOf(node));
}

void DataTreeView::StartRename(const LFileSystemNode& node)
{
    Select(node);
    m_window.EditTreeItem(kDataTreeId, ItemOf(node));
}

int DataTreeView::GetFileIconIndex(const LFileSystemNode& node)
{
    if (node.IsDirectory())
        return kFolderIcon;
    const std::string extension = StrToLower(GetFileExtension(node.Name()));
    // One entry serves all names with this extension, "A.TXT" and "b.txt" alike. A failed load is
    // remembered too, as the plain file icon, so each extension is tried once.
    const auto [entry, isNew] = m_iconByExtension.try_emplace(extension, kFileIcon);
    // All files of the type share the icon, so it must not be the thumbnail that a picture's own path would give.
    if (LGuiImage icon; isNew && !extension.empty() && icon.LoadFileIcon("*" + extension))
        entry->second = m_window.SetTreeIcon(kDataTreeId, icon);
    return entry->second;
}

void DataTreeView::OnEndLabelEdit(int, LTreeItem item, const std::string& text)
{
    LFileSystemNode* node = NodeOf(item);
    // The editor begins with the name as it is shown.
    if (!node || text == node->Name() || text == ShownName(*node))
        return;
    const NameVerdict verdict = CheckNodeName(*node, text);
    if (verdict.title == kNameExistsTitle)
        return m_messages.ShowError(verdict.complaint, verdict.title);
    if (!verdict.complaint.empty()) {
        if (PixelRect cell; m_window.GetTreeItemRect(kDataTreeId, item, cell)) {
            // The bubble should point at the name and not at the empty rest of the row: with a row
            // 300 wide and 20 high and a name 80 wide, the cell becomes 100 wide.
            cell.width = std::min(cell.width, LWindow::GetTextWidth(ShownName(*node)) + cell.height); // with its icon
            m_window.ShowCellBubbleTip(kDataTreeId, cell, verdict.complaint, verdict.title);
        } else {
            m_window.ShowBubbleTip(kDataTreeId, verdict.complaint, verdict.title);
        }
    }
    // A complaint alone does not end the renaming: when the verdict brings a name along with it,
    // that name is used.
    if (!verdict.name)
        return;
    if (node->Parent())
        m_compilation.RenameNode(*node, *verdict.name);
    else
        m_compilation.SetLabel(*verdict.name);
    // `item` is no longer valid here for a node other than the root, because renaming removed it.
    // Select() makes the new one and looks it up.
    Select(*node);
}

void DataTreeView::OnDropItem(int, LTreeItem target)
{
    LFileSystemNode* node = SelectedNode();
    LFileSystemNode* onto = NodeOf(target);
    if (!node || !onto)
        return;
    // A drop on a file means the folder that holds it. What is selected afterwards is the node
    // that MoveNode returns, and nothing is when it returns null.
    if (const LFileSystemNode* moved = m_compilation.MoveNode(*node, onto->IsDirectory() ? *onto : *onto->Parent()))
        Select(*moved);
}

} // namespace tolvane
