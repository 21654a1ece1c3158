// Unpacking zip archives.
#pragma once

#include "base/task_context.h"

#include <string>

namespace tolvane {

// Unpacks into the folder, replacing files of the same names. An archive that holds an absolute path, a ".." or a link
// is refused before anything is written. After a later failure or a cancel some files may be there: unpack into a
// TemporaryFolder when that matters.
TaskResult ExtractZipTask(LTaskContext& task, const std::string& archivePath, const std::string& folder);

} // namespace tolvane
