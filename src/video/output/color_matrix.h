// Standard definition codes its colours by BT.601 and high definition by BT.709, so a picture that is scaled from the
// one to the other has to be recoded, or its hues shift.
#pragma once

#include "video/input/video_source.h"

namespace tolvane {

// `scaled` shows pictures that had the original format. Frames do not name their matrix, so it is told by the size,
// and nothing is done where that leaves a doubt.
LVideoSource CorrectColorMatrix(const LVideoSource& scaled, const LImageFormat& original);

} // namespace tolvane
