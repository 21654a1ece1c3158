// DVD sub-picture units: a bitmap of two bits a pixel, run-length coded field by field, and the commands that show it.
#pragma once

#include "base/bytes.h"
#include "image/buffer/image_buffer.h"

namespace tolvane {

// The part of the picture that sub-pictures cover: the full width, and the rows that the settings
// "VideoOutput"/"SubtitleStartY" and "SubtitleEndY" name, by default all.
LRectangle GetSubtitleArea(LSize picture);

// Codes that area of an image with one byte of 0 to 3 for each pixel; value v becomes pixel code 3 - v. The area is
// cut to the image and widened to even rows. The unit is transparent until a menu highlights a part of it.
// Empty when no area is left or the unit would pass the format's size.
LByteBuffer EncodeSubpictureUnit(const LImageBuffer& image, const LRectangle& wantedArea);

} // namespace tolvane
