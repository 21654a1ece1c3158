// One track of an audio compilation.
#pragma once

#include "audio/sources/sound_source.h"

#include <string>
#include <vector>

namespace tolvane {

struct LAudioCDTrack {
    LSoundSource source; // when it is not usable, the burn opens the path
    std::string path;
    std::string title;
    std::string performer;
    std::string genre;
    int64_t lengthOverride = 0; // in frames at 44,100 Hz; 0 stands for the source's own length
    // The beginning of the source that is the pause before the track (index 00), as a disc that is copied has it.
    // Written at once, it follows the pause that the settings ask for; track by track, the drive makes its own pause.
    int64_t pauseFrames = 0;
    // The control bits of a copied track (cd::kAudioControlBits): pre-emphasis, copy permitted, four channels.
    uint8_t control = 0;
    // Where the index points after index 01 of a copied track begin, in sectors from its start (index 01). Only a
    // session written at once holds them.
    std::vector<uint32_t> indexPoints;
    // The recording code of a copied track, twelve characters; written at once, it goes to sub-channel Q.
    std::string isrc;
};

} // namespace tolvane
