// How much of the target disc a compilation fills, and the texts that say so.
#pragma once

#include "burn/compilation_type.h"
#include "burn/device/disc_info.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
    // Of an audio CD: the time that is left, below 0 when it does not fit; and whether the capacity is that of the
    // disc in the drive, which has room for sound, rather than a nominal one.
    int64_t spareMs = 0;
    bool measuresLoadedDisc = false;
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

// `anotherTrackMs` counts one track more, of that length, after those of an audio CD.
DiscFigures ComputeDiscFigures(const Compilation& compilation, const DiscTarget& target,
                               std::optional<int64_t> anotherTrackMs = std::nullopt);

// "The tracks, 1:30:00, are longer than a CD holds (1:19:58)", or "The data, ..., is more than ...". Figures that
// are rounded alike are given exactly, so that the one is not shown as if it were more than the other.
std::string DescribeExcess(const DiscFigures& figures, CompilationType type);
// The most that a disc of the class is likely to hold, as an image that is to be burned to one.
uint64_t GetLikelyDiscBytes(MediaClass discClass);

// What a hidden run adds to those words where it writes nothing.
inline constexpr std::string_view kNothingWritten = ", so nothing was written.";

// The size of a disc, in decimal gigabytes as on its packet, and the size of files, in binary ones.
std::string FormatMegabytes(uint64_t bytes);
std::string FormatByteSize(uint64_t bytes);

} // namespace tolvane
