// The IFO files of a disc. Their addresses hold when the files lie without gaps in this order: for the video manager
// and then for each title set, the IFO, the menu VOB, the title VOBs and the BUP.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "base/task_context.h"

namespace tolvane::dvd {

// Writes every IFO file and its backup into the folder.
TaskResult WriteNavigationFiles(LTaskContext& task, const DiscPlan& plan, const std::string& folder);

} // namespace tolvane::dvd
