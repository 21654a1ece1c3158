// Lays a compilation tree out as a disc image. The image is never stored: its sectors are made as they are read.
#pragma once

#include "burn/compilation_type.h"
#include "burn/fs/file_system.h"
#include "burn/fs/sector_source.h"

#include <ctime>
#include <stop_token>
#include <string>

namespace tolvane {

struct DiscImageOptions {
    CompilationType type = CompilationType::DataCdIso;
    std::string bootImagePath;                 // empty: the disc does not boot
    int64_t creationTime = std::time(nullptr); // seconds since 1970
};

// Checks every source file, so that one that is gone, unreadable or cut short is reported before anything is written.
// A file that has grown since it was added is recorded whole. The result does not refer to the tree.
OpenedSectorSource LayOutDiscImage(const LAbstractFileSystem& fileSystem, const DiscImageOptions& options,
                                   const std::stop_token& stop = {});

} // namespace tolvane
