// The descriptive chunks of RIFF WAVE files: INFO lists, "bext", "cart", "DISP", "id3 " and "cue ".
#pragma once

#include "audio/tags/sound_metadata.h"

namespace tolvane {

// An embedded ID3 tag replaces what the metadata holds; the other chunks only fill gaps. True when the file holds any
// tag, whatever it names (such as only the program that made it); a file that cannot be read changes nothing.
bool ReadWaveTags(LSoundMetadata& metadata, const std::string& path);

} // namespace tolvane
