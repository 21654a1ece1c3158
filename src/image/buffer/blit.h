// Copying and blending an area of one packed RGB image into another, unscaled and clipped to both.
// `position` is where the top-left pixel of `area` goes.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane {

// Converts the pixel format on the way. Done also when nothing overlaps.
TaskResult BlitImage(LTaskContext& task, const LImageBuffer& source, LImageBuffer& destination, LPoint position,
                     const LRectangle& area);
TaskResult BlitImageSimple(const LImageBuffer& source, LImageBuffer& destination, LPoint position,
                           const LRectangle& area);

// Mixes the colours by the source's straight alpha; the two alphas add up. Menu items are drawn through a paint
// context, which blends by itself, so this stays as the blend of whole images beside the copies.
void BlendImageRect(const LImageBuffer& source, LImageBuffer& destination, LPoint position, const LRectangle& area);

} // namespace tolvane
