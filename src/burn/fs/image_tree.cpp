#include "burn/fs/image_tree.h"

namespace tolvane {
namespace {

BurnErrorCode ExamineSource(const LFileSystemNode& node, SourceFile& source)
{
    if (BurnErrorCode error = source.Examine(node.SourcePath()); error.Failed())
        return error;
    if (source.Size() < node.Size())
        return MakeFileError(BurnError::SourceChanged, node.SourcePath(), "Shorter than when it was added");
    return {};
}

} // namespace

BurnErrorCode BuildImageTree(LTaskContext& task, const LAbstractFileSystem& fileSystem, ImageTree& tree)
{
    std::vector<const LFileSystemNode*> nodes = {&fileSystem.GetRoot()};
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (const auto& child : nodes[i]->Children())
            nodes.push_back(child.get());
    }

    tree.assign(nodes.size(), {});
    uint32_t nextChild = 1;
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        if (task.IsCancelled())
            return BurnError::Cancelled;
        const LFileSystemNode& node = *nodes[i];
        ImageEntry& entry = tree[i];
        entry.name = node.Name();
        entry.time = node.Time();
        entry.isDirectory = node.IsDirectory();
        entry.firstChild = nextChild;
        entry.childCount = uint32_t(node.Children().size());
        while (nextChild < entry.firstChild + entry.childCount)
            tree[nextChild++].parent = i;
        if (entry.isDirectory)
            continue;
        if (BurnErrorCode error = ExamineSource(node, entry.source); error.Failed())
            return error;
    }
    return {};
}

} // namespace tolvane
