// Turning, cropping and padding in one pass.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane {

struct ImageTransformParams {
    int rotation = 0;  // clockwise: 0, 90, 180 or 270
    LRectangle window; // in pixels of the turned source, which it may exceed on any side
};

// Both copy the window of the turned source. The destination already has the source's pixel format and the window's
// size; it gets memory if it has none.

// For the packed RGB formats. What lies outside the source becomes zero bytes.
TaskResult BlitImageRect(const ImageTransformParams& params, LImageBuffer& destination, const LImageBuffer& source);

// For Yuv420p and Yuvj420p. What lies outside the source becomes black.
TaskResult TransformImageYuv420(const ImageTransformParams& params, LTaskContext& task, LImageBuffer& destination,
                                const LImageBuffer& source);
TaskResult TransformImageYuv420Silent(const ImageTransformParams& params, LImageBuffer& destination,
                                      const LImageBuffer& source);

} // namespace tolvane
