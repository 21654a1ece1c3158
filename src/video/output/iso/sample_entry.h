// The description of a track's codec in an MP4 or MOV file (ISO/IEC 14496-12, -14 and -15).
#pragma once

#include "video/output/iso/iso_track.h"

namespace tolvane {

// The four letters that name the codec; empty for one that we cannot describe.
std::string_view SampleEntryType(CodecId codec);

void WriteStsd(ByteWriter& out, const LIsoMediaTrack& track, int trackId, IsoMediaFlavor flavor);

} // namespace tolvane
