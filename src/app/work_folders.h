// The private folders that hold what is decoded, encoded and authored on the way to a disc.
#pragma once

#include "base/file_system.h"

namespace tolvane {

// In the temporary data folder, or failing that in the caches folder.
TemporaryFolder MakeWorkFolder(std::string_view purpose);

// Those that a killed run has left in either place.
void DeleteAbandonedWorkFolders();

} // namespace tolvane
