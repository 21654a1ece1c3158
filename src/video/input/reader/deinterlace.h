// Removes the comb from pictures that hold two fields.
#pragma once

#include "codec/ffmpeg.h"

namespace tolvane {

// Keeps the top field and blends the bottom one with the lines around it. Null unless the picture has a plane
// for each component.
FramePtr Deinterlace(const AVFrame& picture);

} // namespace tolvane
