// The text chunks and the embedded ID3 tag of AIFF and AIFF-C files.
#pragma once

#include "audio/tags/sound_metadata.h"

namespace tolvane {

// False when it is no such file. The ID3 values replace what the metadata holds; the chunks only fill gaps.
bool ReadAiffTags(LSoundMetadata& metadata, const std::string& path);

} // namespace tolvane
