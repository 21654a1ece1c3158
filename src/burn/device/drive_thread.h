// Keeps drive work off the thread of the windows. A command can block for many seconds, and a question to the user
// can block the windows for minutes, while a recorder needs its data without a break.
#pragma once

#include "base/task_context.h"
#include "burn/burn_error.h"

#include <functional>
#include <vector>

namespace tolvane {

// Runs the work on a thread of its own and returns its outcome. Meanwhile the calling thread hands status and
// progress to the task, and a cancel to the work.
BurnErrorCode RunOnDriveThread(LTaskContext& task, const std::function<BurnErrorCode(LTaskContext&)>& work);

// For an end that cannot wait until the callers of RunOnDriveThread see a cancel, such as the loss of the display
// that their progress windows are on: cancels the work that runs now, and waits until it has let go of its drives.
// Returns their outcomes.
std::vector<BurnErrorCode> StopDriveWorkNow();

} // namespace tolvane
