// The families of converters behind ConvertImage. Both images are valid and of one size.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane::pixel {

// Between packed RGB and Yuyv422, Yuv420p or Yuvj420p.
void ConvertYuvToRgb(LImageBuffer& destination, const LImageBuffer& source);
void ConvertRgbToYuv(LImageBuffer& destination, const LImageBuffer& source);

void ConvertYuv420ToYuyv(LImageBuffer& destination, const LImageBuffer& source);
void ConvertYuyvToYuv420(LImageBuffer& destination, const LImageBuffer& source);
void ConvertYuv420ToYuvj420(LImageBuffer& destination, const LImageBuffer& source);
void ConvertYuvj420ToYuv420(LImageBuffer& destination, const LImageBuffer& source);
void ConvertNv12ToYuv420(LImageBuffer& destination, const LImageBuffer& source);

} // namespace tolvane::pixel
