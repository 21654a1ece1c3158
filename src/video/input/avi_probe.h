// A look into the headers of an AVI file, to choose how it is opened.
#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

// What could not be read is 0 or empty.
struct AviHeaderInfo {
    int32_t microsecondsPerFrame = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string videoHandler; // four characters, in upper case
};

AviHeaderInfo ReadAviHeader(const std::string& path);

// Whether it is an ".avi" file with OpenDML extension parts.
bool IsOpenDmlAvi(const std::string& path);

} // namespace tolvane
