/*
 * Makes work folders in one of two places and clears both of abandoned ones, so leftovers in the
 * fallback place are found too.
 */
#include "app/work_folders.h"

#include "app/app_settings.h"
#include "base/folders.h"

namespace tolvane {

TemporaryFolder MakeWorkFolder(std::string_view purpose)
{
    TemporaryFolder folder(GetTempFolder(), purpose);
    return folder ? std::move(folder) : TemporaryFolder(GetCachesFolder(), purpose);
}

void DeleteAbandonedWorkFolders()
{
    DeleteAbandonedTemporaryFolders(GetTempFolder());
    DeleteAbandonedTemporaryFolders(GetCachesFolder());
}

} // namespace tolvane
