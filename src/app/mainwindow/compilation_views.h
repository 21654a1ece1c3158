// The file list and the data tree. They follow the compilation, and carry out the user's renaming and dragging in it.
#pragma once

#include "app/compilation/compilation.h"
#include "app/mainwindow/command_ids.h"
#include "app/messages.h"
#include "gui/core/window.h"

#include <unordered_map>
#include <unordered_set>

namespace tolvane {

// Shows the tracks or the titles.
class FileListView : private LListViewLabelEditHandler, private LListViewDragHandler {
public:
    // Rows are renamed only while `mayRename` says so.
    FileListView(LWindow& window, Compilation& compilation, std::function<bool()> mayRename)
        : m_window(window), m_compilation(compilation), m_mayRename(std::move(mayRename))
    {}

    void Create();
    void ShowDiscType();
    void FitColumns();
    void EndDrag() { ResetListDraggingSession(); }

    void InsertRow(size_t row);
    void UpdateRow(size_t row);

    // In ascending order.
    std::vector<size_t> SelectedRows() const;
    std::optional<size_t> FirstSelectedRow() const;

private:
    bool OnBeginLabelEdit(int) override { return m_mayRename(); }
    void OnEndLabelEdit(int, const std::string& text) override;
    void OnDropRow(int, int row) override;

    LWindow& m_window;
    Compilation& m_compilation;
    std::function<bool()> m_mayRename;
};

// Shows the data tree. New nodes appear at the next Update(), so that adding many costs nothing here meanwhile.
class DataTreeView : private LTreeViewLabelEditHandler, private LTreeViewDragHandler {
public:
    DataTreeView(LWindow& window, Compilation& compilation, Messages& messages)
        : m_window(window), m_compilation(compilation), m_messages(messages)
    {}

    void Create();
    void Update();
    void EndDrag() { ResetTreeDraggingSession(); }

    void NoteAdded(const LFileSystemNode& node);
    void NoteRenamed(const LFileSystemNode& node);
    void Remove(const LFileSystemNode& node);
    void Clear();

    LFileSystemNode* SelectedNode() const { return NodeOf(m_window.GetTreeSelection(kDataTreeId)); }

    // Where new nodes go: the selected folder, the folder of the selected file, or the root.
    LFileSystemNode& SelectedFolder() const;

    void Select(const LFileSystemNode& node);
    void StartRename(const LFileSystemNode& node);

private:
    void OnEndLabelEdit(int, LTreeItem item, const std::string& text) override;
    void OnDropItem(int, LTreeItem target) override;

    LFileSystemNode* NodeOf(LTreeItem item) const;
    LTreeItem ItemOf(const LFileSystemNode& node) const;
    void InsertMissingChildren(const LFileSystemNode& folder);
    void Forget(const LFileSystemNode& node);
    int GetFileIconIndex(const LFileSystemNode& node);

    LWindow& m_window;
    Compilation& m_compilation;
    Messages& m_messages;
    std::unordered_map<const LFileSystemNode*, LTreeItem> m_items;
    std::unordered_set<const LFileSystemNode*> m_incompleteFolders;
    std::unordered_map<std::string, int> m_iconByExtension;
    bool m_changing = false; // the control sends commands from inside its calls
};

class CompilationViews : private CompilationObserver {
public:
    CompilationViews(LWindow& window, Compilation& compilation, Messages& messages, std::function<bool()> mayRename)
        : list(window, compilation, std::move(mayRename)), tree(window, compilation, messages), m_window(window),
          m_compilation(compilation)
    {
        compilation.SetObserver(this);
    }
    ~CompilationViews() override { m_compilation.SetObserver(nullptr); }

    FileListView list;
    DataTreeView tree;

private:
    void OnRowInserted(size_t row) override { list.InsertRow(row); }
    void OnRowChanged(size_t row) override { list.UpdateRow(row); }
    void OnRowRemoved(size_t row) override { m_window.DeleteListRow(kFileListId, int(row)); }
    void OnNodeAdded(LFileSystemNode& node) override { tree.NoteAdded(node); }
    void OnNodeRemoving(LFileSystemNode& node) override { tree.Remove(node); }
    void OnNodeRenamed(LFileSystemNode& node) override { tree.NoteRenamed(node); }
    void OnTypeChanged() override { list.ShowDiscType(); }
    void OnCleared() override
    {
        tree.Clear();
        m_window.DeleteAllListRows(kFileListId);
    }

    LWindow& m_window;
    Compilation& m_compilation;
};

} // namespace tolvane
