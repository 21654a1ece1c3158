// The tags of the containers that have no reader of ours, as FFmpeg reads them: the Vorbis comments of FLAC, Ogg
// and Opus files, the atoms of MP4 files, and the tags of Matroska, ASF and the others.
#pragma once

#include "audio/tags/sound_metadata.h"

namespace tolvane {

// Only fills gaps. False when FFmpeg cannot open the file or finds no tag that the metadata names.
bool ReadMediaFileTags(LSoundMetadata& metadata, const std::string& path);

} // namespace tolvane
