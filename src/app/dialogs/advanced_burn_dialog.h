// The burn dialog's advanced options, which make a data disc bootable.
#pragma once

#include "app/messages.h"
#include "burn/compilation_type.h"
#include "burn/device/burn_settings.h"

namespace tolvane {

// True when the user confirmed; the settings have then been changed and stored.
bool RunAdvancedBurnDialog(Messages& messages, LDiskBurnSettings& settings, CompilationType type);

} // namespace tolvane
