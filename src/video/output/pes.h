// What program streams and transport streams share: their clocks and the PES packet header (ISO/IEC 13818-1, 2.4.3.6).
#pragma once

#include "base/bytes.h"
#include "codec/media_packet.h"

namespace tolvane::pes {

inline constexpr int64_t kTicksPerSecond = 90'000; // of time stamps
inline constexpr int64_t kClockPerTick = 300;      // the system clock runs at 27 MHz

inline constexpr uint8_t kPrivateStream1 = 0xBD;
inline constexpr uint8_t kPaddingStream = 0xBE;
inline constexpr uint8_t kPrivateStream2 = 0xBF;
inline constexpr uint8_t kVideoStream = 0xE0;

inline constexpr size_t kPrefixBytes = 6; // start code and length

// The first byte of flags.
inline constexpr uint8_t kPlain = 0x80;
inline constexpr uint8_t kOriginal = 0x81;
inline constexpr uint8_t kAligned = 0x84;

struct Header {
    uint8_t streamId = kVideoStream;
    uint8_t flags = kOriginal;
    int64_t pts = kNoPacketTime;
    int64_t dts = kNoPacketTime;
    int bufferKilobytes = 0; // of the decoder's buffer; 0 leaves the field out
    size_t stuffing = 0;

    size_t Size() const;

    // A length that the field cannot hold is stored as 0, which a transport stream allows for video.
    void Write(ByteWriter& out, size_t payloadBytes) const;
};

void WriteStartCode(ByteWriter& out, uint8_t code);

// A time in the packet's time base, in ticks.
int64_t ToTicks(int64_t time, const LMediaPacket& packet);

} // namespace tolvane::pes
