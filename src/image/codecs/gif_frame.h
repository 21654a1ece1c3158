// One picture as a GIF file holds it (GIF89a, sections 19 to 22): a colour table and the compressed indices.
#pragma once

#include "base/bytes.h"
#include "image/buffer/image_buffer.h"

#include <optional>

namespace tolvane {

struct GifFrameParts {
    LSize size;
    int colorBits = 1;      // the table has 2 to the power of this entries
    LByteBuffer colorTable; // red, green, blue
    LByteBuffer imageData;  // the minimum code size, the data sub-blocks and their terminator
};

// Reduces the image to 256 opaque colours of its own. Empty for an image that is not valid or too large for GIF.
std::optional<GifFrameParts> EncodeGifFrame(const LImageBuffer& image);

} // namespace tolvane
