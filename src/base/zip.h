// Unpacking zip archives, and adding to them.
#pragma once

#include "base/task_context.h"

#include <span>
#include <string>

namespace tolvane {

// Unpacks into the folder, replacing files of the same names. An archive that holds an absolute path, a ".." or a link
// is refused before anything is written, as is one whose files would not fit on the folder's disk or would come to more
// than `maxBytes`. The bytes are counted again as they are inflated, so that an entry that holds more than its header
// says fails at the first block too many. After a later failure or a cancel some files may be there: unpack into a
// TemporaryFolder when that matters.
TaskResult ExtractZipTask(LTaskContext& task, const std::string& archivePath, const std::string& folder,
                          uint64_t maxBytes);

// Stores the files uncompressed at the top of an existing archive, under their own names. On failure it is unchanged.
[[nodiscard]] bool AddFilesToZip(const std::string& archivePath, std::span<const std::string> files);

} // namespace tolvane
