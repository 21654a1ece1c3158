// The movie box of an MP4 or MOV file (ISO/IEC 14496-12), which describes the tracks and locates their samples.
#pragma once

#include "video/output/iso/iso_track.h"

namespace tolvane {

// Tracks without samples are left out. A given duration replaces the measured one of the movie and of each track.
LByteBuffer MakeMovieBox(std::span<const LIsoMediaTrack> tracks, IsoMediaFlavor flavor,
                         std::optional<int64_t> durationMs);

} // namespace tolvane
