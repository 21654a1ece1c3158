// RIFF WAVE files of integer samples. What does not fit the 32-bit sizes goes on in further "data" chunks.
#pragma once

#include "audio/writers/sound_writer.h"

#include <string>

namespace tolvane {

// The bits are rounded up to 8, 16, 24 or 32. With `framesToKeep`, it appends to that much of an existing file.
// The writer holds a shared lock on the file until it is closed.
LSoundWriter CreateWavFileWriter(const std::string& path, int sampleRate, int channels, int bitsPerSample = 16,
                                 int64_t framesToKeep = 0);

} // namespace tolvane
