// Replacing a folder so that nobody finds half of the new one, and a failure leaves the old one as it was.
#pragma once

#include "base/task_context.h"

#include <functional>
#include <string>

namespace tolvane {

// Has `fill` fill a new, private folder, which after a good result takes the place of `folder`. What `fill` puts beside
// the new folder is deleted.
TaskResult ReplaceFolder(const std::string& folder, const std::function<TaskResult(const std::string& fresh)>& fill);

} // namespace tolvane
