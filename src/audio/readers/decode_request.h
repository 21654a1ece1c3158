// The argument of the decoders that turn a file into a temporary one.
#pragma once

#include <string>

namespace tolvane {

struct AudioDecodeRequest {
    std::string sourcePath;
    std::string outputPath; // the caller's to choose, and to delete whatever the result
    int sampleRate = 0;     // set by the decoders whose output is bare 16-bit mono samples and not a WAVE file
};

} // namespace tolvane
