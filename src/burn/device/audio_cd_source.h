// The tracks of an audio CD as sound sources. Linux mounts no audio CD, so they are read with READ CD.
#pragma once

#include "audio/sources/sound_source.h"

#include <vector>

namespace tolvane {

// A track with the pause before it (index 00), up to the pause before the next track or the end of the music. Where
// the drive does not tell the pauses by sub-channel Q, or the sub-channel cannot be read, a track runs from its start
// to the start of the next.
struct AudioCdTrackSource {
    LSoundSource source;
    int64_t pauseFrames = 0;           // how much of the source is the pause
    uint8_t control = 0;               // as the table of contents gives it: pre-emphasis, copy permitted, four channels
    std::vector<int> unreadPauses;     // the tracks, this one or the next, whose pause could not be read
    std::vector<uint32_t> indexPoints; // where index 02 and those after it begin, in sectors from index 01
    bool indexPointsUnread = false;    // the sub-channel could not be read to find them
    std::string isrc;                  // the track's recording code, or none
};

// Tracks count from 1. The source is not usable when the disc has no such audio track, and stops being usable when a
// sector cannot be read or the disc is exchanged.
AudioCdTrackSource OpenAudioCDTrack(int driveIndex, int track);

// The catalogue number of the disc, thirteen digits; empty when it has none, or the drive cannot tell.
std::string ReadAudioCdCatalogue(int driveIndex);

// Whether a track's source stopped being usable because its drive went away, not its disc.
bool HasLostItsDrive(const LSoundSource& source);

} // namespace tolvane
