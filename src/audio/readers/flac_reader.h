// FLAC files (RFC 9639), with our own decoder.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>

namespace tolvane {

// A damaged frame, or sound that ends before the stated total, leaves the source Corrupt where it is met. Streams
// joined one after the other are played in turn, in the highest rate and the most channels among them.
LSoundSource OpenFlacFile(const std::string& path);

} // namespace tolvane
