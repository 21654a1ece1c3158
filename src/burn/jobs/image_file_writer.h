// Saves sectors as a file, with progress and cancel. The file appears only when it is complete: after a failure or a
// cancel nothing is left of it, and a file that was there before is untouched. The caller sets the status text.
#pragma once

#include "base/task_context.h"
#include "burn/fs/sector_source.h"

#include <string>

namespace tolvane {

BurnErrorCode WriteImageFile(LTaskContext& task, SectorSource& source, const std::string& path);

// Saves the El Torito boot image of a disc or an image; BurnError::NotBootable when it has none.
BurnErrorCode WriteBootImageFile(LTaskContext& task, SectorSource& disc, const std::string& path);

} // namespace tolvane
