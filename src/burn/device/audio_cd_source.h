// The tracks of an audio CD as sound sources. Linux mounts no audio CD, so they are read with READ CD.
#pragma once

#include "audio/sources/sound_source.h"

namespace tolvane {

// Tracks count from 1 and run to the start of the next. The source is not usable when the disc has no such audio
// track, and stops being usable when a sector cannot be read or the disc is exchanged.
LSoundSource OpenAudioCDTrack(int driveIndex, int track);

} // namespace tolvane
