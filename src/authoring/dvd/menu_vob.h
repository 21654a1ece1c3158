// Encodes the pages of the video manager or of a title set into their menu VOB.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "base/task_context.h"

namespace tolvane::dvd {

// Each page becomes a still: a VOB of one VOBU, which is added to the menus' table. Without pages no file is written.
TaskResult EncodeMenuVob(LTaskContext& task, MenuDomain& menus, int titleSet, const std::string& folder,
                         LVideoOutputSettings settings);

} // namespace tolvane::dvd
