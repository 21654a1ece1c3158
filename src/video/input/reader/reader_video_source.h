// The frames of a video stream that FFmpeg reads and decodes.
#pragma once

#include "video/input/reader/media_input.h"
#include "video/input/video_source.h"

namespace tolvane {

// The input has its stream selected. The first frame is decoded at once, so the format is that of the real pictures.
LVideoSource CreateReaderVideoSource(std::unique_ptr<MediaInput> input);

} // namespace tolvane
