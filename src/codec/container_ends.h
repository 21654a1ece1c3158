// Whether a Matroska, ISO media or AVI file holds all the bytes that its own structure states. In codec/, below the
// sound and the video readers that both judge their files by it; it needs no FFmpeg, but base/ knows no media format.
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

// Whether an AVI file was streamed by a writer that could not go back to its headers: its first RIFF chunk, or a list
// in it such as that of the media, leaves its size unknown, as all ones or zero. The counts of frames in its headers
// are then the writer's placeholders too.
bool IsStreamedAvi(LBufferedFileReader& file);

// Whether the RIFF chunks of an AVI file, the first and those of OpenDML that follow it, reach past its end. The index
// ends the first, so a file that lacks only the end of its index is cut too. Of a streamed file, the chunks of the
// first are walked as far as their sizes are known, as the elements of a Matroska stream are, and the chunk of media
// whose data begins at `lastDataAt`, the last that was read, must end within the file.
bool AreRiffChunksUnfinished(LBufferedFileReader& file, int64_t lastDataAt = -1);

} // namespace tolvane
