// The four frame rates of our Blu-ray clips.
#pragma once

#include "video/output/video_output_settings.h"

namespace tolvane {

// The rate of which the given one is a whole multiple, so that every n-th frame is shown and the motion stays even:
// 24 stays 24, 50 becomes 25, 59.94 becomes 29.97. For any other rate, the lowest that is not below it, or else the
// highest.
BluRayFrameRate FitBluRayFrameRate(double frameRate);

// Film and Cinema are coded as whole pictures, 25 and 29.97 as interlaced video.
bool IsProgressive(BluRayFrameRate code);

// 0 for a code that names no rate.
double GetFramesPerSecond(BluRayFrameRate code);

// Replaces the choice Automatic by what fits the source, and puts the chosen rate into the edit block.
void ResolveBluRayFrameRate(double sourceRate, LVideoOutputSettings& settings);

} // namespace tolvane
