// Whether a Matroska or ISO media file holds all the bytes that its own structure states. In codec/, below the sound
// and the video readers that both judge their files by it; it needs no FFmpeg, but base/ knows no media format.
#pragma once

#include "base/file.h"

#include <cstdint>

namespace tolvane {

// Where the run of zeros that ends the file begins, looking back no further than a position.
int64_t StartOfZerosAtTheEnd(LBufferedFileReader& file, int64_t after);

// Whether a Matroska file holds fewer bytes than its segment states, or its elements end early in zeros or short of
// the size that they state. The walk ends at an element whose size is unknown, as a cluster of a stream.
bool IsMatroskaUnfinished(LBufferedFileReader& file);

// Whether the boxes of an ISO media file reach past its end, or zeros run to its end from where one should begin.
bool AreBoxesUnfinished(LBufferedFileReader& file);

} // namespace tolvane
