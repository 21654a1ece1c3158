#include "app/app_settings.h"

#include "base/folders.h"

namespace tolvane {

std::string GetTempFolder()
{
    const std::string folder = kTempFolderSetting.Get();
    return folder.empty() ? GetCachesFolder() : folder;
}

} // namespace tolvane
