/*
 * Fits menu pages to the DVD picture: an item placed above the first line that sub-pictures reach
 * is moved down to it with its height unchanged, so y = 0 becomes 2.
 */
#include "authoring/dvd/title_set.h"

#include "authoring/dvd/picture_format.h"

namespace tolvane {

DvdMenuItem& DvdTitleSetMenu::AddItem(int x, int y, int width, int height, std::string_view text,
                                      const LImageBuffer* image)
{
    return DvdMenuPgc::AddItem(x, std::max(y, DvdPictureFormat::kFirstButtonLine), width, height, text, image);
}

void DvdTitleSetMenu::Render(LImageBuffer& target, const std::string& settingsSection) const
{
    const DvdPictureFormat format = DvdPictureFormat::Load(settingsSection);
    static_cast<void>(RenderPage(target, format.GetCanvasWidth(), format.GetHeight()));
}

} // namespace tolvane
