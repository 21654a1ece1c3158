// The layout of a whole CD, which a drive must have before it writes Session-At-Once (MMC-5 6.33).
#pragma once

#include "base/bytes.h"

#include <vector>

namespace tolvane {

// In sectors. The first track's pause is the pregap that lies before sector 0.
struct CueTrack {
    uint32_t pause = 0;
    uint32_t length = 0;
    uint8_t audioControl = 0;          // the control bits of an audio track (cd::kAudioControlBits)
    std::vector<uint32_t> indexPoints; // where index 02 and those after it begin, in sectors from the track's start
};

enum class CueContent { Audio, AudioWithCdText, Data };

// The host then writes every pause and every track; the drive makes the lead-out, and the lead-in unless it has
// CD-TEXT.
LByteBuffer MakeCueSheet(std::span<const CueTrack> tracks, CueContent content);

} // namespace tolvane
