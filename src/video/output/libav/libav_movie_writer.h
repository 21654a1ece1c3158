// The movies that FFmpeg both encodes and writes: every kind that LMovieFileWriter has no multiplexer for.
#pragma once

#include "video/output/movie_writers.h"

namespace tolvane {

bool IsLibavOutput(const LVideoOutputSettings& settings);

// The video has failed when any stream cannot be set up, as when FFmpeg lacks its encoder.
MovieWriters CreateLibavMovieWriter(LTaskContext& task, const MovieRequest& request);

} // namespace tolvane
