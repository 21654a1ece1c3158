// Where the user confirms a burn: the target, the speed, the number of copies and the options of the disc.
#pragma once

#include "app/messages.h"
#include "burn/compilation_type.h"
#include "burn/device/burn_settings.h"

namespace tolvane {

struct BurnRequest {
    CompilationType type = CompilationType::DataCdIso;
    std::string_view titlePrefix = "Burn"; // the type's name follows it
    std::string label;                     // edited, unless the disc is an audio CD or an existing image
    uint64_t temporaryBytes = 0;           // the room that a burn to a drive needs in the temporary folder
};

// True when the user confirmed; the settings have then been changed and stored. A disc is bootable only when that was
// chosen in this run of the dialog.
bool RunBurnDialog(Messages& messages, LDiskBurnSettings& settings, BurnRequest& request);

} // namespace tolvane
