// The samples of a sound stream that FFmpeg reads and decodes.
#pragma once

#include "audio/sources/sound_source.h"
#include "video/input/reader/media_input.h"

namespace tolvane {

// The input has its stream selected. The sound lies on the file's time line: where it starts late or pauses, there is
// silence. It grows, staying a little ahead of the position, until the end of the stream has been decoded.
LSoundSource CreateReaderSoundSource(std::unique_ptr<MediaInput> input);

} // namespace tolvane
