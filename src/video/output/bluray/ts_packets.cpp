/*
 * Builds single transport stream packets and the sections of the tables that go into them. Each
 * packet function appends exactly 188 bytes to the writer; a caller that needs an arrival time has
 * to put it in front. The table builders return a section stuffed to 184 bytes, so
 * WritePayloadPacket sends it whole in one packet with no adaptation field. No state is kept here:
 * the caller holds the continuity counters and the clock.
 */
#include "video/output/bluray/ts_packets.h"

#include "base/bits.h"
#include "video/output/pes.h"

namespace tolvane::ts {
namespace {

constexpr uint8_t kSyncByte = 0x47;
constexpr size_t kPayloadBytes = 184;
constexpr uint8_t kStuffing = 0xFF;
constexpr int kProgramNumber = 1;

constexpr int kHasPayload = 0x10;
constexpr int kHasAdaptationField = 0x20;

constexpr uint8_t kRegistrationDescriptor = 0x05;

void WriteHeader(ByteWriter& out, Pid pid, bool startsUnit, int control)
{
    // The control byte has the adaptation and payload flags above the four-bit counter. The first
    // video packet of a unit with counter 1 and a full payload starts 47 50 11 11.
    out.U32Be(uint64_t(kSyncByte << 24 | (startsUnit ? 1 << 22 : 0) | pid << 8 | control));
}

// Annex A.
uint32_t SectionCrc(ByteSpan bytes)
{
    constexpr uint32_t kPolynomial = 0x04C11DB7;
    uint32_t crc = UINT32_MAX;
    for (const uint8_t byte : bytes) {
        // The highest bit goes first, and the result is not inverted at the end.
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc << 1 ^ (crc >> 31 != 0 ? kPolynomial : 0);
    }
    return crc;
}

LByteBuffer BuildSection(uint8_t tableId, uint16_t syntaxBits, uint16_t extension, ByteSpan body)
{
    constexpr size_t kOverhead = 9; // what follows the length, beside the body
    ByteWriter out;
    out.U8(0); // the section starts at once
    out.U8(tableId);
    // The low bits have the length, counted from the next field through the CRC: the PAT's body of
    // 8 bytes gives 17, and so 0xB011.
    out.U16Be(syntaxBits | (body.size() + kOverhead));
    out.U16Be(extension);
    out.U8(0xC1); // version 0, in force
    out.U16Be(0); // the first section and the last
    out.Bytes(body);
    // The CRC leaves out the leading pointer byte, which is not part of the section. The stuffing
    // comes after it for the same reason.
    out.U32Be(SectionCrc(out.Data().subspan(1)));
    out.PadTo(kPayloadBytes, kStuffing);
    return out.Take();
}

void WritePid(ByteWriter& out, Pid pid)
{
    // The three bits above the 13-bit PID are reserved and set to 1.
    out.U16Be(0xE000 | pid);
}

void WriteDescriptors(ByteWriter& out, ByteSpan descriptors)
{
    out.U16Be(0xF000 | descriptors.size());
    out.Bytes(descriptors);
}

void WriteStream(ByteWriter& out, StreamType type, Pid pid, ByteSpan descriptors = {})
{
    out.U8(type);
    WritePid(out, pid);
    WriteDescriptors(out, descriptors);
}

} // namespace

size_t WritePayloadPacket(ByteWriter& out, Pid pid, int counter, bool startsUnit, ByteSpan bytes)
{
    const size_t count = std::min(bytes.size(), kPayloadBytes);
    const size_t room = kPayloadBytes - count;
    WriteHeader(out, pid, startsUnit,
                (count > 0 ? kHasPayload : 0) | (room > 0 ? kHasAdaptationField : 0) | (counter & 0x0F));
    // The length byte does not count itself. With 100 bytes to send, 84 are left: a length of 83,
    // one byte of flags and 82 of stuffing. If a single byte is left, a length of 0 fills it and
    // there are no flags.
    if (room > 0)
        out.U8(room - 1);
    if (room > 1) {
        out.U8(0); // no optional fields
        out.Fill(room - 2, kStuffing);
    }
    out.Bytes(bytes.first(count));
    return count;
}

void WritePcrPacket(ByteWriter& out, int64_t clock)
{
    constexpr uint8_t kHasPcr = 0x10;
    const size_t end = out.Position() + kPacketBytes;
    WriteHeader(out, kPcrPid, false, kHasAdaptationField);
    out.U8(kPayloadBytes - 1);
    out.U8(kHasPcr);
    BitWriter bits(out);
    // The reference is split into 90 kHz ticks and the 27 MHz rest, with six reserved bits
    // between: a clock of 2538 gives 8 and 138. The 48 bits end on a whole byte, so the padding
    // can follow directly.
    bits.Bits(33, uint64_t(clock / pes::kClockPerTick));
    bits.Bits(6, 0x3F);
    bits.Bits(9, uint64_t(clock % pes::kClockPerTick));
    out.PadTo(end, kStuffing);
}

void WriteNullPacket(ByteWriter& out)
{
    WriteHeader(out, kNullPid, false, kHasPayload);
    out.Fill(kPayloadBytes, kStuffing);
}

LByteBuffer BuildPat()
{
    constexpr uint16_t kTransportStreamId = 1;
    ByteWriter body;
    body.U16Be(0); // the network's table
    WritePid(body, kSitPid);
    body.U16Be(kProgramNumber);
    WritePid(body, kPmtPid);
    return BuildSection(0x00, 0xB000, kTransportStreamId, body.Data());
}

LByteBuffer BuildPmt(bool bdav)
{
    // clang-format off
    constexpr uint8_t kProgramDescriptors[] = {
        kRegistrationDescriptor, 4, 'H', 'D', 'M', 'V',
        0x88, 4, 0x0F, 0xFF, 0xFC, 0xFC, // copy control: free
    };
    // clang-format on
    constexpr uint8_t kVideoDescriptor[] = {0x28, 4, 100, 0, 41, 0xBF}; // High profile, level 4.1
    constexpr uint8_t kAudioDescriptor[] = {
        kRegistrationDescriptor, 8, 'H', 'D', 'M', 'V', 0, kLpcmAudio, kStereo96kHz, 0xC0};

    ByteWriter body;
    WritePid(body, kPcrPid);
    WriteDescriptors(body, bdav ? ByteSpan(kProgramDescriptors) : ByteSpan());
    // The Blu-ray streams carry descriptors, in which the second byte is the length of what
    // follows it. It has to change along with the contents.
    if (bdav) {
        WriteStream(body, kH264Video, kVideoPid, kVideoDescriptor);
        WriteStream(body, kLpcmAudio, kAudioPid, kAudioDescriptor);
    } else {
        WriteStream(body, kAc3Audio, kAudioPid);
        WriteStream(body, kMpeg2Video, kVideoPid);
    }
    return BuildSection(0x02, 0xB000, kProgramNumber, body.Data());
}

// ETSI EN 300 468, 7.1.2.
LByteBuffer BuildSit()
{
    // A partial transport stream with a peak rate of 35.5 Mbit/s; its smoothing is not stated.
    constexpr uint8_t kPartialStreamDescriptor[] = {0x63, 8, 0xC1, 0x5A, 0xAE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ByteWriter body;
    WriteDescriptors(body, kPartialStreamDescriptor);
    body.U16Be(kProgramNumber);
    body.U16Be(0x8000); // no status and no descriptors
    return BuildSection(0x7F, 0xF000, 0xFFFF, body.Data());
}

} // namespace tolvane::ts
