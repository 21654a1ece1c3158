// The uncompressed sound of an MP4 or QuickTime file.
#pragma once

#include "audio/sources/sound_source.h"
#include "video/input/mp4/mp4_reader.h"

namespace tolvane {

// Not usable when the reader's track is compressed.
LSoundSource CreateMp4SoundSource(std::unique_ptr<LMp4Reader> reader);

} // namespace tolvane
