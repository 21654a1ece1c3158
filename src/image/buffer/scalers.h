// The scalers behind scale.h. Both images are valid and of one pixel format, and each scaler writes every pixel.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane::pixel {

// Each pixel is the source pixel under its centre. For the packed RGB formats, Index8, and three planes.
void ScaleImageNearest(LImageBuffer& destination, const LImageBuffer& source);

// Blends at most two neighbours in each direction. Packed RGB formats only, and false when any side is one pixel.
bool ScaleImageLinear(LImageBuffer& destination, const LImageBuffer& source);

// A bicubic filter that widens when it shrinks, over each of the four bytes of Bgra or Rgba.
void ScaleImageBicubic(LImageBuffer& destination, const LImageBuffer& source);

// For the YUV formats. False for sides of a few pixels and for extreme ratios.
bool ScaleImageSwscale(LImageBuffer& destination, const LImageBuffer& source);

} // namespace tolvane::pixel
