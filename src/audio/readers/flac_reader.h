// FLAC files (RFC 9639), with our own decoder.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>

namespace tolvane {

// A damaged frame is heard as silence of its length.
LSoundSource OpenFlacFile(const std::string& path);

} // namespace tolvane
