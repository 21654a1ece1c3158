// Taking the colour out of a picture.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane {

constexpr int GreyLevelOf(Argb color)
{
    return (76 * RedOf(color) + 155 * GreenOf(color) + 25 * BlueOf(color)) >> 8;
}

// The destination gets the source's format and size, and keeps its alpha. Only for the packed RGB formats.
TaskResult MakeGreyscaleImage(LImageBuffer& destination, const LImageBuffer& source, LTaskContext& task);

} // namespace tolvane
