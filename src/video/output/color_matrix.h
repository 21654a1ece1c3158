// Standard definition codes its colours by BT.601 and high definition by BT.709. A player takes the one that suits
// the disc, so pictures that were coded by the other have to be recoded, or their hues shift.
#pragma once

#include "video/input/video_source.h"

namespace tolvane {

// Gives the pictures, which have even sides, the usual matrix for their size.
LVideoSource CorrectColorMatrix(const LVideoSource& source, ColorMatrix codedBy);

} // namespace tolvane
