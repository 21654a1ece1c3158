// The descriptive chunks of RIFF WAVE files: INFO lists, "bext", "cart", "DISP", "id3 " and "cue ".
#pragma once

#include "audio/tags/sound_metadata.h"

namespace tolvane {

// An embedded ID3 tag replaces what the metadata holds; the other chunks only fill gaps. Always true: a file without
// tags, or one that cannot be read, changes nothing.
bool ReadWaveTags(LSoundMetadata& metadata, const std::string& path);

} // namespace tolvane
