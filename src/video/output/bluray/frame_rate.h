// The three frame rates of our Blu-ray clips.
#pragma once

#include "video/output/video_output_settings.h"

namespace tolvane {

// The lowest of the three that is not below the rate, or else the highest.
BluRayFrameRate FitBluRayFrameRate(double frameRate);

// 0 for a code that names no rate.
double GetFramesPerSecond(BluRayFrameRate code);

// Replaces the choice Automatic by what fits the source, and puts the chosen rate into the edit block.
void ResolveBluRayFrameRate(double sourceRate, LVideoOutputSettings& settings);

} // namespace tolvane
