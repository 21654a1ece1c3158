// Keeps drive work off the thread of the windows. A command can block for many seconds, and a question to the user
// can block the windows for minutes, while a recorder needs its data without a break.
#pragma once

#include "base/task_context.h"
#include "burn/burn_error.h"

#include <functional>

namespace tolvane {

// Runs the work on a thread of its own and returns its outcome. Meanwhile the calling thread hands status and
// progress to the task, and a cancel to the work.
BurnErrorCode RunOnDriveThread(LTaskContext& task, const std::function<BurnErrorCode(LTaskContext&)>& work);

} // namespace tolvane
