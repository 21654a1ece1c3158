/*
 * Derives the encoder's stream format from the television system and the screen shape; the picture
 * size stays the same on a wide screen, and only its pixels become 4/3 wider.
 */
#include "authoring/dvd/picture_format.h"

namespace tolvane {

DvdPictureFormat DvdPictureFormat::Load(const std::string& settingsSection)
{
    return Of(LVideoOutputSettings(ContainerType::Vob, settingsSection));
}

LVideoStreamFormat DvdPictureFormat::GetStreamFormat() const
{
    const LRational narrow = pal ? LRational{16, 15} : LRational{8, 9};
    const LRational wide = pal ? LRational{64, 45} : LRational{32, 27};
    LImageFormat image(ImagePixelFormat::Yuv420p, kWidth, GetHeight());
    image.SetPixelAspect(wideScreen ? wide : narrow);
    return {image, GetFrameRate(), GetFrameRate()};
}

} // namespace tolvane
