// The Xing or Info frame that an MP3 encoder puts in place of the first frame of sound, and the LAME tag within it.
#pragma once

#include "base/bytes.h"

#include <optional>

namespace tolvane {

struct Mp3StatedLength {
    int64_t frames = 0; // of sound: what the frames hold, less the encoder's delay and padding
    int sampleRate = 0;
};

// From the bytes at the start of the first frame. Empty where the frame does not count the frames after it, or where
// its count of bytes is at odds with that of frames.
std::optional<Mp3StatedLength> ReadMp3StatedLength(ByteSpan firstFrame);

// The size of the first frame where it is a Xing or Info frame, which the demultiplexer passes over; else 0.
uint64_t Mp3InfoFrameBytes(ByteSpan firstFrame);

} // namespace tolvane
