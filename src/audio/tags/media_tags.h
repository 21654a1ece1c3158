// The tags of the containers that have no reader of ours, as FFmpeg reads them: the Vorbis comments of FLAC, Ogg
// and Opus files, the atoms of MP4 files, and the tags of Matroska, ASF and the others. An ID3 tag in front of them,
// as AAC files and some FLAC files have, is read as that of an MP3 file, and comes first.
#pragma once

#include "audio/tags/sound_metadata.h"
#include "base/task_context.h"

namespace tolvane {

// Only fills gaps. False when it finds no tag that the metadata names. A cancel of the task ends FFmpeg's reading,
// its parsing of the tags among it, and leaves out what was not yet read.
bool ReadMediaFileTags(LSoundMetadata& metadata, const std::string& path, LTaskContext& task);

} // namespace tolvane
