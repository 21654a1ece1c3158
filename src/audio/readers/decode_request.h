// The argument of the decoders that turn a file into a temporary one.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace tolvane {

struct AudioDecodeRequest {
    std::string sourcePath;
    std::string outputPath; // the caller's to choose, and to delete whatever the result
    int sampleRate = 0;     // set by the decoders whose output is bare 16-bit mono samples and not a WAVE file
    // The most sound that the caller can take. A decoder that knows how long its sound is as it writes it stops one
    // frame past that, so that the output is no larger than the caller's room.
    int64_t longestMs = std::numeric_limits<int64_t>::max();
};

} // namespace tolvane
