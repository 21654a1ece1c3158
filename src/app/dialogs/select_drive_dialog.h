// Asks which drive the following jobs use.
#pragma once

#include "app/messages.h"

namespace tolvane {

enum class DriveRole { Target, Source };

// True when the user confirmed. The choice is then in the stored burn settings, so a copy of these must be reloaded.
bool RunSelectDriveDialog(Messages& messages, DriveRole role = DriveRole::Target, std::string_view title = {});

} // namespace tolvane
