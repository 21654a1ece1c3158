// The Xing or Info frame that an MP3 encoder puts in place of the first frame of sound, and the LAME tag within it.
#pragma once

#include "base/bytes.h"

#include <optional>

namespace tolvane {

struct Mp3StatedLength {
    int64_t frames = 0; // of sound: what the frames hold, less the encoder's delay and padding
    int sampleRate = 0;
};

// From the bytes at the start of the first frame. Empty where the frame does not count the frames after it.
std::optional<Mp3StatedLength> ReadMp3StatedLength(ByteSpan firstFrame);

} // namespace tolvane
