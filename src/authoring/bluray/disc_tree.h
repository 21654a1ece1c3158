// Sorts the files of a Blu-ray disc, which are authored into one flat folder, into the disc's own folders.
#pragma once

#include "burn/fs/file_system.h"

namespace tolvane {

// Adds BDMV and CERTIFICATE with their backups. Files of other kinds stay out. False when the folder cannot be read.
[[nodiscard]] bool StageBluRayFolder(const std::string& folder, LAbstractFileSystem& tree);

} // namespace tolvane
