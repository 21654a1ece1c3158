// Making images opaque.
#pragma once

#include "image/buffer/image_buffer.h"

#include <optional>

namespace tolvane {

// x / 255 for x up to 65279.
constexpr uint8_t DivideBy255(uint32_t x)
{
    return static_cast<uint8_t>((x * 257 + 257) >> 16);
}

// Replaces the destination by an opaque Bgra copy of the source: laid over `background`, or without one with its
// alpha simply dropped. A failure leaves the destination empty.
bool FlattenAlpha(const LImageBuffer& source, LImageBuffer& destination, std::optional<Argb> background = {});

// Lays the image over black, in place. A borrowed frame is copied first.
TaskResult PremultiplyImageAlpha(LImageBuffer& image);

} // namespace tolvane
