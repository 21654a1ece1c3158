// The compilation tree: the files and folders that go onto a disc, and where their data comes from.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvane {

class LFileSystemNode {
    struct ByName {
        using is_transparent = void;
        static std::string_view Key(std::string_view name) { return name; }
        static std::string_view Key(const std::unique_ptr<LFileSystemNode>& node) { return node->m_name; }
        bool operator()(const auto& a, const auto& b) const { return Key(a) < Key(b); }
    };

public:
    // Ordered by the bytes of the names. Adding or removing a child leaves iterators to the others valid.
    using ChildSet = std::multiset<std::unique_ptr<LFileSystemNode>, ByName>;

    // Named after the last component of the source path. The time is in seconds since 1970.
    LFileSystemNode(std::string sourcePath, bool isDirectory, uint64_t size, int64_t time, std::any sourceObject = {});
    LFileSystemNode(const LFileSystemNode&) = delete;
    LFileSystemNode& operator=(const LFileSystemNode&) = delete;

    const std::string& Name() const { return m_name; }
    // Moves the node to its new place among its siblings. The name is not checked against theirs.
    void SetName(std::string name);
    const std::string& SourcePath() const { return m_sourcePath; }
    bool IsDirectory() const { return m_isDirectory; }
    int64_t Time() const { return m_time; }

    // In bytes; 0 for a folder. A rounded size is a whole number of sectors. Totals cover the node and all below it.
    uint64_t Size() const { return m_size; }
    uint64_t RoundedSize() const;
    uint64_t TotalSize() const { return m_totalSize; }
    uint64_t TotalRoundedSize() const { return m_totalRoundedSize; }

    // What the node stands for in its user's eyes: an item of the tree view, or an audio track.
    const std::any& SourceObject() const { return m_sourceObject; }

    LFileSystemNode* Parent() const { return m_parent; }
    const ChildSet& Children() const { return m_children; }
    size_t SubfolderCount() const { return m_subfolderCount; }
    LFileSystemNode* FindChild(std::string_view name) const;

    // A name that is taken gets a number from 2 to 1999 before its extension.
    // Null, and the node is destroyed, when this is not a folder or no number is free.
    LFileSystemNode* AddChild(std::unique_ptr<LFileSystemNode> node);
    LFileSystemNode* AddFile(std::string sourcePath, uint64_t size, int64_t time);
    LFileSystemNode* AddFolder(std::string sourcePath, int64_t time);
    // Inserts the node under the name that it has, taken or not.
    LFileSystemNode* InsertChild(std::unique_ptr<LFileSystemNode> node);
    // Null when the node is not a child of this folder.
    std::unique_ptr<LFileSystemNode> DetachChild(const LFileSystemNode& node);
    void RemoveChild(const LFileSystemNode& node) { DetachChild(node); }

    // A copy of the node and all below it, in no folder.
    std::unique_ptr<LFileSystemNode> Clone() const;

private:
    ChildSet::const_iterator PositionOf(const LFileSystemNode& child) const;
    std::string NumberedName(const std::string& name);
    void ForgetNameNumbers() { m_nameNumbers.reset(); }

    std::string m_name;
    std::string m_sourcePath;
    bool m_isDirectory;
    int64_t m_time;
    uint64_t m_size;
    uint64_t m_totalSize;
    uint64_t m_totalRoundedSize;
    std::any m_sourceObject;
    LFileSystemNode* m_parent = nullptr;
    ChildSet m_children;
    size_t m_subfolderCount = 0;
    // For a name that clashed: every number below the one kept is taken. Made on the first clash, and dropped when
    // a child leaves or is renamed, so that many copies of one name cost no more than as many distinct names.
    std::unique_ptr<std::unordered_map<std::string, int>> m_nameNumbers;
};

// A volume label and a root folder, which is named after the label.
class LAbstractFileSystem {
public:
    explicit LAbstractFileSystem(std::string label = {});

    const std::string& Label() const { return m_root->Name(); }
    void SetLabel(std::string label) { m_root->SetName(std::move(label)); }
    LFileSystemNode& GetRoot() { return *m_root; }
    const LFileSystemNode& GetRoot() const { return *m_root; }

    // Both replace the root node. Reset keeps the label.
    void Reset();
    void CopyFrom(const LAbstractFileSystem& other) { m_root = other.m_root->Clone(); }

private:
    std::unique_ptr<LFileSystemNode> m_root;
};

// Whether the byte may stand in a volume label.
bool IsValidDiscFileNameChar(char byte);

} // namespace tolvane
