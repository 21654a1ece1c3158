// Looking for a newer version, and telling the user.
#pragma once

#include "base/date_time.h"

namespace tolvane {

class LWindow;

void CheckForUpdatesCommand(LWindow* owner);

// False when the program is not to start: the user has gone for the new version, or has cancelled.
bool StartupVersionChecks(LDateTime now = GetCurrentTime());

} // namespace tolvane
