// Filters that change the pixels of each frame, but not its size. A failed source gives a failed one.
#pragma once

#include "video/input/video_source.h"

namespace tolvane {

// Translucent pixels are laid over black when the new format has no alpha.
LVideoSource CreateFormatFilter(const LVideoSource& source, ImagePixelFormat pixelFormat);

// Lays translucent pixels over black.
LVideoSource AddPremultiplyFilter(const LVideoSource& source);

} // namespace tolvane
