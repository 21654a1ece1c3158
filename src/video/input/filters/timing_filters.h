// Filters that drop, repeat and re-time frames. A repeated frame shares its pixels. A failed source gives a failed one.
#pragma once

#include "video/input/video_source.h"

namespace tolvane {

// Makes PeekFrameTime work, unless it does already.
LVideoSource AddLookaheadFilter(const LVideoSource& source);

// Keeps at most one frame for each interval of the rate.
LVideoSource AddFrameRateFilter(const LVideoSource& source, double rate);

// Between the two times, repeats frames so that the rate never falls below the minimum.
LVideoSource AddGapFillFilter(const LVideoSource& source, int64_t windowStart, int64_t windowEnd, double minimumRate);

// Delivers exactly that rate up to the source's length, each time the frame that is showing then. `start` sets the
// phase of the frames.
LVideoSource CreateFixedFrameRateSource(const LVideoSource& source, int64_t start, double rate);

} // namespace tolvane
