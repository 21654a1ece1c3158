/*
 * Lays out PES packet headers and converts packet times to 90 kHz ticks. Header::Write relies on
 * Size for both of its length fields, so the two must count the same optional fields.
 */
#include "video/output/pes.h"

#include "base/bits.h"
#include "base/rational.h"

namespace tolvane::pes {
namespace {

// The 3 are two bytes of flags and the length of what follows them.
constexpr size_t kFixedBytes = kPrefixBytes + 3;
constexpr size_t kTimeStampBytes = 5;
constexpr size_t kBufferFieldBytes = 3;

// Splits 33 bits into 3, 15 and 15, each followed by a marker bit: 40 bits in all. 90000 ticks
// give 0, 2 and 24464.
void WriteTimeStamp(BitWriter& bits, int prefix, int64_t ticks)
{
    bits.Bits(4, uint64_t(prefix));
    bits.Bits(3, uint64_t(ticks >> 30));
    bits.Bit(true);
    bits.Bits(15, uint64_t(ticks >> 15));
    bits.Bit(true);
    bits.Bits(15, uint64_t(ticks));
    bits.Bit(true);
}

} // namespace

size_t Header::Size() const
{
    return kFixedBytes + (pts != kNoPacketTime ? kTimeStampBytes : 0) + (dts != kNoPacketTime ? kTimeStampBytes : 0) +
           (bufferKilobytes > 0 ? kBufferFieldBytes : 0) + stuffing;
}

void Header::Write(ByteWriter& out, size_t payloadBytes) const
{
    const bool hasPts = pts != kNoPacketTime;
    const bool hasDts = dts != kNoPacketTime;
    // With a PTS alone and 1000 bytes of payload this is 14 - 6 + 1000 = 1008.
    const size_t length = Size() - kPrefixBytes + payloadBytes;
    WriteStartCode(out, streamId);
    out.U16Be(length <= UINT16_MAX ? length : 0);
    out.U8(flags);

    BitWriter bits(out);
    bits.Bit(hasPts);
    bits.Bit(hasDts);
    bits.Bits(5, 0);
    bits.Bit(bufferKilobytes > 0); // the extension
    // Counts the stuffing too, and has to fit in 8 bits.
    bits.Bits(8, Size() - kFixedBytes);
    if (hasPts)
        WriteTimeStamp(bits, hasDts ? 0b0011 : 0b0010, pts);
    // MPEG forbids a DTS without a PTS, so set dts only along with pts.
    if (hasDts)
        WriteTimeStamp(bits, 0b0001, dts);
    if (bufferKilobytes > 0) {
        bits.Bits(8, 0x1E);  // of the extension's fields, only this one
        bits.Bits(3, 0b011); // in units of 1024 bytes
        bits.Bits(13, uint64_t(bufferKilobytes));
    }
    out.Fill(stuffing, 0xFF);
}

void WriteStartCode(ByteWriter& out, uint8_t code)
{
    out.U24Be(1);
    out.U8(code);
}

int64_t ToTicks(int64_t time, const LMediaPacket& packet)
{
    // In a time base of 1/30, time 1 gives 3000 ticks.
    return time == kNoPacketTime ? 0 : Rescale(time, packet.timeBaseNum * kTicksPerSecond, packet.timeBaseDen);
}

} // namespace tolvane::pes
