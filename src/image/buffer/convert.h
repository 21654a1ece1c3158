// Conversion between pixel formats.
//
// The seven packed RGB formats, Yuyv422, Yuv420p and Yuvj420p all convert into each other, Nv12 only into Yuv420p,
// and every format into itself. Colours follow BT.601, or BT.709 for pictures of high definition (FollowsBt709 in
// yuv_color.h), whichever the RGB layout and in both directions.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane {

// The destination names the wanted pixel format and must have the source's size; it gets memory if it has none.
bool ConvertImage(LImageBuffer& destination, const LImageBuffer& source);

// A new image with the source's aspect and resolution; not valid when the conversion fails.
LImageBuffer ConvertImageTo(const LImageBuffer& source, ImagePixelFormat format);

} // namespace tolvane
