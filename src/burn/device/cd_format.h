// The fixed measures of a CD (IEC 60908, ECMA-130), in sectors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane::cd {

inline constexpr size_t kAudioSectorSize = 2352;
inline constexpr int kFramesPerSector = 588;
inline constexpr int kMaxTracks = 99;

inline constexpr int32_t kSectorsPerSecond = 75;
inline constexpr int32_t kPregap = 2 * kSectorsPerSecond; // the time 00:00:00 lies this far before sector 0
inline constexpr int32_t kShortestTrack = 4 * kSectorsPerSecond;
// Time codes count minutes up to 99, so no CD reaches 100:00:00: this is the most sound that any CD holds.
inline constexpr int32_t kMostAudioSectors = 100 * 60 * kSectorsPerSecond - kPregap;
inline constexpr int32_t kRunOut = 2;          // unreadable link sectors after a track that was written on its own
inline constexpr int32_t kSessionGap = 11'400; // the lead-out, lead-in and pregap between the first two sessions

// The control bits that an audio track may carry in its sub-channel Q: pre-emphasis (0x01), copy permitted (0x02) and
// four channels (0x08). The fourth, 0x04, marks a data track.
inline constexpr uint8_t kAudioControlBits = 0x0B;

} // namespace tolvane::cd
