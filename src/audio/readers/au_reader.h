// Sun and NeXT audio files, and the block files of Audacity projects, which are the same in little-endian order.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>

namespace tolvane {

// Files of integer, float and G.711 samples. One that holds fewer bytes of samples than its header states was cut
// short, as for a WAVE file; a size of all ones, and any size in a block file, leaves the samples to the file's end.
LSoundSource OpenSunAuFile(const std::string& path);

} // namespace tolvane
