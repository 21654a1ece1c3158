// The 2048-byte packs of a DVD-Video program stream.
#pragma once

#include "video/output/pes.h"

#include <array>

namespace tolvane::vob {

inline constexpr size_t kPackBytes = 2048;
inline constexpr size_t kPackHeaderBytes = 14;
inline constexpr size_t kPackBodyBytes = kPackBytes - kPackHeaderBytes;

// The time of one pack at 10.08 Mbit/s on the system clock, 43,885.7 rounded up: a pack that began sooner would come in
// faster than the rate that the pack header states.
inline constexpr int64_t kPackClock = 43'886;

// Of the field in a NAV pack that holds the end time of the whole VOB.
inline constexpr size_t kVobEndTimeOffset = 0x437;

// A pack of one PES packet, filled up with a padding packet or, where that has no room, with stuffing in the header.
// `prefix` is the sub-stream's own header.
void WritePack(ByteWriter& out, int64_t clock, pes::Header header, ByteSpan prefix, ByteSpan payload);

// Times are in ticks, and addresses in packs from the NAV pack; an address of 0 stands for none.
struct NavInfo {
    int64_t clock = 0;
    uint32_t sector = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;
    int64_t vobStartTime = 0;
    int64_t picturesBefore = 0;
    bool ntsc = false;
    int vobId = 1;
    uint32_t length = 0;
    uint32_t previousLength = 0;
    bool isLast = false;
    std::array<uint32_t, 3> referenceEnds{};
    uint32_t firstAudioPack = 0;
};

void WriteNavPack(ByteWriter& out, const NavInfo& nav);

} // namespace tolvane::vob
