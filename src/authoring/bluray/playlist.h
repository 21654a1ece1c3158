// The movie playlist of a Blu-ray disc (".mpls"): clips that play in a row, and their chapter marks.
#pragma once

#include "base/bytes.h"

namespace tolvane {

inline constexpr int64_t kStreamTicksPerMs = 90;

// A clip as our transport-stream writer makes it: one H.264 stream and one of stereo LPCM at 96 kHz.
struct PlaylistClip {
    int number = 0;          // of its ".m2ts" and ".clpi" files
    int64_t ptsOffsetMs = 0; // which it was encoded with
    int64_t lengthMs = 0;
    double frameRate = 0;
    std::vector<int64_t> chapterTicks; // at 90 kHz from the clip's start, ascending: the times of key pictures
};

// The start of every clip is a chapter. Marks beyond a clip's end are left out, and so are the last ones when there
// are more than the format's 999.
LByteBuffer MakePlaylist(std::span<const PlaylistClip> clips);

} // namespace tolvane
