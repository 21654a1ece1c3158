// Adapts any video source to an image format.
#pragma once

#include "video/input/video_source.h"

namespace tolvane {

struct FilterChainOptions {
    bool premultiply = false;     // lay translucent pixels over black, even where the target has alpha
    bool keepPixelAspect = false; // the source's pixels already have the target's shape
};

// Gives frames of the target's size and pixel format: in square pixels, scaled to fit and centred between black
// bars. A frame is scaled at most once, and one that is right already is not touched.
LVideoSource BuildVideoFilterChain(const LVideoSource& source, const LImageFormat& target,
                                   FilterChainOptions options = {});

} // namespace tolvane
