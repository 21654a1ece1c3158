// Edits the CD-TEXT of an audio CD: that of the album in the settings, that of the tracks in the compilation.
#pragma once

#include "app/compilation/compilation.h"
#include "app/messages.h"
#include "burn/device/burn_settings.h"

namespace tolvane {

// True when the user confirmed; the rows are then named after their titles. The burn settings are kept stored.
bool EditCdText(Messages& messages, Compilation& compilation, LDiskBurnSettings& settings);

} // namespace tolvane
