// The compilation as all file systems of one image see it: one flat list, with one place for each file's data.
#pragma once

#include "base/date_time.h"
#include "base/task_context.h"
#include "burn/fs/file_system.h"
#include "burn/fs/source_file.h"

#include <span>
#include <vector>

namespace tolvane {

struct ImageEntry {
    std::string name;
    LDateTime time = 0;
    bool isDirectory = false;
    uint32_t parent = 0; // the root is its own parent
    uint32_t firstChild = 0;
    uint32_t childCount = 0;
    SourceFile source;
    uint32_t firstSector = 0; // of a file's data; 0 until it has been placed
};

// Breadth first: the root comes first and is named after the volume, and the children of a folder follow each other.
using ImageTree = std::vector<ImageEntry>;

// Examines every source file on the way.
BurnErrorCode BuildImageTree(LTaskContext& task, const LAbstractFileSystem& fileSystem, ImageTree& tree);

inline std::span<const ImageEntry> ChildrenOf(const ImageTree& tree, const ImageEntry& folder)
{
    return std::span(tree).subspan(folder.firstChild, folder.childCount);
}

} // namespace tolvane
