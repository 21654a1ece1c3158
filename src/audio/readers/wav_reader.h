// RIFF WAVE files of integer, float and G.711 samples, also those that go on past 4 GB in further "data" chunks, and
// the RF64 and Wave64 files that state their sizes in 64 bits.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>

namespace tolvane {

// A file that another holder is still writing gives a growing source. One that holds fewer bytes of samples than it
// states was cut short: it is as long as what it holds, and Corrupt once that has been read to its end.
LSoundSource OpenWavFile(const std::string& path);

// Opens a WAVE file of any codec and deletes it with the last handle, or at once when it is unusable.
LSoundSource OpenTempWavFile(const std::string& path);

// The same for a source that is already open on the file.
LSoundSource DeleteFileWithSource(const LSoundSource& source, const std::string& path);

} // namespace tolvane
