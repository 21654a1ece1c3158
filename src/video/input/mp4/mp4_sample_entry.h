// The sample descriptions of a track: its codec and what the decoder must be told.
#pragma once

#include "video/input/mp4/mp4_track.h"

namespace tolvane::mp4 {

// The track's kind is known already. Of several entries the last one holds.
void ParseSampleDescriptions(ByteSpan stsd, LMp4Track& track);

} // namespace tolvane::mp4
