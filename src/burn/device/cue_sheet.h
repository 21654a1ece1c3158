// The layout of a whole CD, which a drive must have before it writes Session-At-Once (MMC-5 6.33).
#pragma once

#include "base/bytes.h"

#include <string>
#include <vector>

namespace tolvane {

// In sectors. The first track's pause is the pregap that lies before sector 0.
struct CueTrack {
    uint32_t pause = 0;
    uint32_t length = 0;
    uint8_t audioControl = 0;          // the control bits of an audio track (cd::kAudioControlBits)
    std::vector<uint32_t> indexPoints; // where index 02 and those after it begin, in sectors from the track's start
    std::string isrc;                  // of an audio track: its twelve characters, or none
};

enum class CueContent { Audio, AudioWithCdText, Data };

// The host then writes every pause and every track; the drive makes the lead-out, and the lead-in unless it has
// CD-TEXT. The drive puts the catalogue number (thirteen digits, or none) and the ISRCs in sub-channel Q.
LByteBuffer MakeCueSheet(std::span<const CueTrack> tracks, CueContent content, std::string_view catalogue = {});

} // namespace tolvane
