// What the burn dialog makes sure of, and tells the user about, before a burner may be written to.
#pragma once

#include "app/messages.h"
#include "burn/compilation_type.h"
#include "burn/device/burn_settings.h"
#include "burn/device/burner_list.h"

namespace tolvane {

// Whether the user wants to be asked before a rewritable disc is erased for a burn.
bool AsksBeforeOverwriting();

// True when the loaded disc can take the compilation. Agreeing to overwrite it turns erasing on in the settings.
bool CheckLoadedDisc(Messages& messages, const Burner& burner, CompilationType type, LDiskBurnSettings& settings);

bool CheckTemporarySpace(Messages& messages, uint64_t bytes);

// Says so when no listed burner writes Blu-ray discs, unless the user has heard enough of that.
void NoteMissingBluRayBurner(Messages& messages);

} // namespace tolvane
