// Lays a compilation tree out as a disc image. The image is never stored: its sectors are made as they are read.
#pragma once

#include "base/date_time.h"
#include "base/task_context.h"
#include "burn/compilation_type.h"
#include "burn/fs/file_system.h"
#include "burn/fs/sector_source.h"

#include <optional>
#include <string>

namespace tolvane {

struct DiscImageOptions {
    CompilationType type = CompilationType::DataCdIso;
    std::optional<std::string> bootImagePath; // makes a UDF type its hybrid; a video DVD never boots
    LDateTime creationTime = GetCurrentTime();
};

// Checks every source file, so that one that is gone, unreadable or cut short is reported before anything is written.
// A file that has grown since it was added is recorded whole. The result does not refer to the tree.
OpenedSectorSource LayOutDiscImage(LTaskContext& task, const LAbstractFileSystem& fileSystem,
                                   const DiscImageOptions& options);

} // namespace tolvane
