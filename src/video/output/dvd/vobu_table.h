// The list of the video object units (VOBUs) of a title set or a menu. Times count 90 kHz ticks.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tolvane {

struct VobuEntry {
    int64_t firstVideoDts = 0; // 0 when none was found
    int64_t startTime = -1;
    int64_t endTime = -1;
    int64_t firstAudioPack = 0; // counted from the NAV pack; 0 when there is none
    int64_t videoPosition = 0;  // not 0 when the VOBU has video
    uint32_t sector = 0;        // of the NAV pack, counted from the start of the first part file
    int64_t fileOffset = 0;     // of the NAV pack, within its part file
    std::array<uint32_t, 3> referenceEnds{};
    int vobId = 0;
    int partNumber = 0;
    uint32_t length = 0; // in sectors
    int cellId = 1;
};

// Holds the VOBUs that exist and no spare entries.
using VobuTable = std::vector<VobuEntry>;

} // namespace tolvane
