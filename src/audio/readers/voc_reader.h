// Creative Voice files.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>

namespace tolvane {

// The files of RCA's recorders, which share the extension, give the state UnsupportedCodec, as do Creative Voice
// files of a codec that is not known here. A file of no such kind is UnknownFormat; one whose blocks of sound state
// more bytes than it holds was cut short, and is Corrupt, as is one that ends before its first block.
LSoundSource OpenVocFile(const std::string& path);

// Whether it is a file of RCA's recorders, for their own decoder.
bool IsRcaVocFile(const std::string& path);

} // namespace tolvane
