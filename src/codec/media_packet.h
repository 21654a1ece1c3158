// One encoded packet, as demultiplexers, decoders, encoders and multiplexers pass it between them.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace tolvane {

// A packet time that is not known. Equal to AV_NOPTS_VALUE.
inline constexpr int64_t kNoPacketTime = std::numeric_limits<int64_t>::min();

struct LMediaPacket {
    enum Flags : int32_t {
        kKeyFrame = 1,     // a random access point
        kPredicted = 2,    // a P picture: others may refer to it
        kUnreferenced = 4, // a B picture: nothing refers to it
    };

    // Both in units of the time base, which is in seconds.
    int64_t pts = kNoPacketTime;
    int64_t dts = kNoPacketTime;
    int32_t timeBaseNum = 1;
    int32_t timeBaseDen = 1;
    int32_t flags = 0;
    std::vector<uint8_t> data; // empty: no packet
    int64_t duration = 0;      // in units of the time base; 0 when it is not known

    bool IsKeyFrame() const { return (flags & kKeyFrame) != 0; }

    // Makes it a frame of sound; both counts are in samples.
    void SetSoundTime(int64_t start, int samples, int sampleRate)
    {
        pts = dts = start;
        duration = samples;
        timeBaseNum = 1;
        timeBaseDen = sampleRate;
        flags = kKeyFrame;
    }
};

} // namespace tolvane
