// Taking the colour out of a picture.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane {

// The destination gets the source's format and size, and keeps its alpha. Only for the packed RGB formats.
TaskResult MakeGreyscaleImage(LImageBuffer& destination, const LImageBuffer& source, LTaskContext& task);

} // namespace tolvane
