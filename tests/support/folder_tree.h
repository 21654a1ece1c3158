// Fills a compilation tree from a folder on disk, for tests and benchmarks that link the burn layer.
#pragma once

#include "base/file_system.h"
#include "burn/fs/file_system.h"

namespace tolvane::test {

inline void AddFolderContents(LFileSystemNode& folder, const std::string& path)
{
    for (const std::string& name : LDirectoryIterator(path)) {
        const std::string child = path + '/' + name;
        const FileInfo info = GetFileInfo(child).value();
        if (info.kind == FileInfo::Kind::Folder)
            AddFolderContents(*folder.AddFolder(child, info.modified), child);
        else
            folder.AddFile(child, info.size, info.modified);
    }
}

} // namespace tolvane::test
