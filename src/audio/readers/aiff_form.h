// The chunk layout of AIFF and AIFF-C files, whose sound FFmpeg reads.
#pragma once

#include <string>

namespace tolvane {

// Whether the file begins as an AIFF or AIFF-C form but ends before a sample of the sound that its COMM chunk
// counts, or inside a chunk before that.
bool IsAiffCutBeforeItsSound(const std::string& path);

} // namespace tolvane
