// Creative Voice files.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>

namespace tolvane {

// The files of RCA's recorders, which share the extension, give the state UnsupportedCodec.
LSoundSource OpenVocFile(const std::string& path);

} // namespace tolvane
