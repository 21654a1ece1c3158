#include "authoring/dvd/picture_format.h"

#include "base/settings.h"

namespace tolvane {

DvdPictureFormat DvdPictureFormat::Load(const std::string& settingsSection)
{
    return {GetSettingBool(settingsSection, "VOB_PAL"), GetSettingBool(settingsSection, "VOB_WideScreen")};
}

} // namespace tolvane
