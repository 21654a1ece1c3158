// How much of the target disc a compilation fills, and the texts that say so.
#pragma once

#include "burn/device/disc_info.h"

#include <string>

namespace tolvane {

class Compilation;

// What was last learned of the disc in the target drive.
struct TargetDisc {
    MediaSpace space;
    BurnErrorCode error;
};

struct DiscFigures {
    std::string availableCaption;
    bool isWarning = false; // of that caption
    std::string available;
    std::string used;
    std::string capacity; // what the disc holds, in the measure of `used`
    // The same to the millisecond or the byte, for when the two above are alike.
    std::string usedExactly;
    std::string capacityExactly;
    double fraction = 0; // above 1 when it does not fit
    bool overCapacity = false;
    uint64_t totalBytes = 0; // for a video disc, an estimate of what authoring makes
};

// The bit rates at which a video disc will be encoded.
struct VideoDiscRate {
    int64_t bitsPerSecond = 0; // picture, sound and multiplexing
    std::string qualityName;   // Blu-ray only
};

struct DiscTarget {
    const TargetDisc& disc;
    const LDiskBurnSettings& settings;
    std::string driveName;
    VideoDiscRate videoRate;
};

DiscFigures ComputeDiscFigures(const Compilation& compilation, const DiscTarget& target);

// The size of a disc, in decimal gigabytes as on its packet, and the size of files, in binary ones.
std::string FormatMegabytes(uint64_t bytes);
std::string FormatByteSize(uint64_t bytes);

} // namespace tolvane
