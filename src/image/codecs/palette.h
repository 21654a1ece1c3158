// Choosing a palette for an image, and mapping an image to a palette.
#pragma once

#include "image/buffer/image_buffer.h"

#include <vector>

namespace tolvane {

struct ColorPalette {
    std::vector<Argb> colors; // at most 256; their alpha means nothing
    int transparentIndex = -1;
};

enum class PaletteMethod : int32_t { Octree = 0, MedianCut = 1 };

struct ColorPaletteRequest {
    int maxColors = 256;
    PaletteMethod method = PaletteMethod::Octree;
    bool ignoreTransparency = false; // else the fully transparent pixels get the last entry to themselves
};

TaskResult GenerateColorPalette(LTaskContext& task, const LImageBuffer& image, const ColorPaletteRequest& request,
                                ColorPalette& palette);

enum class IndexingMode : int32_t { Nearest = 0, ErrorDiffusion = 1 };

// Replaces the destination by an Index8 image. Fully transparent pixels take the transparent entry if there is one.
TaskResult ConvertToIndexedColor(LTaskContext& task, const LImageBuffer& source, const ColorPalette& palette,
                                 LImageBuffer& destination, IndexingMode mode = IndexingMode::Nearest);

// Never the transparent entry; -1 when there is no other.
int FindNearestPaletteIndex(const ColorPalette& palette, Argb color);

} // namespace tolvane
