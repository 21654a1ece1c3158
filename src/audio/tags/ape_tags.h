// APEv2 tags, at the end of WavPack, Monkey's Audio and Musepack files, and of many MP3 files beside their ID3 tags.
#pragma once

#include "audio/tags/sound_metadata.h"
#include "base/file.h"
#include "base/task_context.h"

namespace tolvane {

// Only fills gaps. False when the file ends in no such tag; one followed by an ID3v1 tag is found too. A cancel of the
// task leaves out the items that follow.
bool ReadApeTags(LSoundMetadata& metadata, LBufferedFileReader& file, LTaskContext& task);

} // namespace tolvane
