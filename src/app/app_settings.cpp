/*
 * Looks up folder settings through GetSetting, handing it the fallback; the temporary folder's is
 * the caches folder.
 */
#include "app/app_settings.h"

#include "base/folders.h"

namespace tolvane {

std::string GetFolderSetting(const TextSetting& setting, std::string_view fallback)
{
    return GetSetting(setting.section, setting.name, fallback);
}

std::string GetTempFolder()
{
    return GetFolderSetting(kTempFolderSetting, GetCachesFolder());
}

} // namespace tolvane
