// Changing the size of images. The pixel format never changes, and source and destination are different images.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane {

enum class ResizeFilter : int32_t { Nearest = 0, Linear = 1 };

// The largest size of the source's shape inside the box: at least 1 x 1, but 0 x 0 when an input is empty.
LSize FitSizeKeepAspect(LSize source, LSize box);

// Replaces the destination by the scaled source, with its aspect and resolution. A failure leaves it empty.
bool ResizeImage(const LImageBuffer& source, LImageBuffer& destination, int width, int height, bool keepAspect,
                 ResizeFilter filter);

// The same for the part of `area` that lies inside the source.
TaskResult ResizeImageRect(LTaskContext& task, const LImageBuffer& source, LImageBuffer& destination,
                           const LRectangle& area, int width, int height, bool keepAspect, ResizeFilter filter);
TaskResult ResizeImageRectSilent(const LImageBuffer& source, LImageBuffer& destination, const LRectangle& area,
                                 int width, int height, bool keepAspect, ResizeFilter filter);

// For video frames in a packed RGB or three-plane format. The destination already has the source's pixel format and
// the wanted size; it gets memory if it has none. Scaler set-up is kept per thread, so call them for every frame.
bool ScaleImageSmooth(LImageBuffer& destination, const LImageBuffer& source);
bool ScaleImageFast(LImageBuffer& destination, const LImageBuffer& source);

} // namespace tolvane
