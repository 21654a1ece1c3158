// The job that erases a rewritable disc.
#pragma once

#include "base/task_context.h"
#include "burn/burn_error.h"

namespace tolvane {

// Asks for a disc when the selected drive has none, then erases it: quickly, unless the settings say in full.
// The disc stays in the drive.
TaskResult WaitMediaAndErase(LTaskContext& task, BurnErrorCode& error);

} // namespace tolvane
