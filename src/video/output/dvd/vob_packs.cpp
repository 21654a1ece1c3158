#include "video/output/dvd/vob_packs.h"

#include "base/bits.h"

namespace tolvane::vob {
namespace {

constexpr uint8_t kPackStartCode = 0xBA;
constexpr uint8_t kSystemHeaderStartCode = 0xBB;
constexpr int kMuxRate = 25'200; // in units of 50 bytes a second

constexpr size_t kPciBytes = 980;
constexpr size_t kDsiBytes = 1018;

// Within the pack.
constexpr size_t kVobStartTimeOffset = 0x433;
constexpr size_t kSearchInfoOffset = 0x4F1;

// ISO/IEC 13818-1, 2.5.3.3.
void WritePackHeader(ByteWriter& out, int64_t clock)
{
    const auto base = uint64_t(clock / pes::kClockPerTick);
    pes::WriteStartCode(out, kPackStartCode);
    BitWriter bits(out);
    bits.Bits(2, 0b01);
    bits.Bits(3, base >> 30);
    bits.Bit(true);
    bits.Bits(15, base >> 15);
    bits.Bit(true);
    bits.Bits(15, base);
    bits.Bit(true);
    bits.Bits(9, uint64_t(clock % pes::kClockPerTick));
    bits.Bit(true);
    bits.Bits(22, kMuxRate);
    bits.Bits(7, 0x7F); // markers and reserved
    bits.Bits(3, 0);    // no stuffing
}

// ISO/IEC 13818-1, 2.5.3.5.
void WriteSystemHeader(ByteWriter& out)
{
    pes::WriteStartCode(out, kSystemHeaderStartCode);
    out.U16Be(18);
    out.U24Be(0x800001 | kMuxRate << 1);
    out.U24Be(0x04E17F); // one audio and one video stream, both locked to the clock
    out.U24Be(0xB9E0E8); // the buffers: 232 KiB for video
    out.U24Be(0xB8C020); // 4 KiB for MPEG audio
    out.U24Be(0xBDE03A); // 58 KiB for AC-3 and sub-pictures
    out.U24Be(0xBFE002); // 2 KiB for navigation
}

void WriteElapsedTime(ByteWriter& out, const NavInfo& nav)
{
    const auto bcd = [](int64_t value) { return uint64_t(value / 10 << 4 | value % 10); };
    const int64_t seconds = nav.ntsc ? nav.picturesBefore * 100 / 2997 : nav.picturesBefore / 25;
    out.U8(bcd(seconds / 3600));
    out.U8(bcd(seconds / 60 % 60));
    out.U8(bcd(seconds % 60));
    out.U8(nav.ntsc ? 0xC0 | bcd(nav.picturesBefore % 30) : 0x40 | bcd(nav.picturesBefore % 25));
}

void WritePci(ByteWriter& out, const NavInfo& nav)
{
    pes::WriteStartCode(out, pes::kPrivateStream2);
    out.U16Be(kPciBytes);
    const size_t end = out.Position() + kPciBytes;
    out.U8(0); // sub-stream
    out.U32Be(nav.sector);
    out.Zeros(8); // no copy protection, no forbidden operations
    out.U32Be(uint64_t(nav.startTime));
    out.U32Be(uint64_t(nav.endTime));
    out.U32Be(0); // the time of a sequence end code
    WriteElapsedTime(out, nav);
    out.PadTo(end);
}

void WriteSearchInfo(ByteWriter& out, const NavInfo& nav)
{
    constexpr uint32_t kHasVideo = 0x8000'0000;
    constexpr uint32_t kNoVobu = 0x3FFF'FFFF;
    constexpr int kSteps = 19; // from 120 s down to 0.5 s, in each direction
    const auto writeUnknown = [&](int count) {
        for (int i = 0; i < count; ++i)
            out.U32Be(kNoVobu);
    };

    const uint32_t next = kHasVideo | (nav.isLast ? kNoVobu : nav.length);
    out.U32Be(next); // the next with video
    writeUnknown(kSteps - 1);
    out.U32Be(next);          // in 0.5 s
    out.U32Be(next);          // the next
    writeUnknown(1 + kSteps); // the previous, and the steps back
    out.U32Be(kHasVideo | (nav.previousLength > 0 ? nav.previousLength : kNoVobu));
}

void WriteDsi(ByteWriter& out, const NavInfo& nav, size_t packStart)
{
    pes::WriteStartCode(out, pes::kPrivateStream2);
    out.U16Be(kDsiBytes);
    out.U8(1); // sub-stream
    out.U32Be(uint64_t(nav.clock / pes::kClockPerTick));
    out.U32Be(nav.sector);
    out.U32Be(nav.length - 1);
    for (const uint32_t end : nav.referenceEnds)
        out.U32Be(end);
    out.U16Be(uint64_t(nav.vobId));
    out.U16Be(1); // cell
    WriteElapsedTime(out, nav);
    out.PadTo(packStart + kVobStartTimeOffset);
    out.U32Be(uint64_t(nav.vobStartTime));
    out.PadTo(packStart + kSearchInfoOffset);
    WriteSearchInfo(out, nav);
    out.U16Be(nav.firstAudioPack);
    out.PadTo(packStart + kPackBytes);
}

} // namespace

void WritePack(ByteWriter& out, int64_t clock, pes::Header header, ByteSpan prefix, ByteSpan payload)
{
    size_t gap = kPackBodyBytes - header.Size() - prefix.size() - payload.size();
    if (gap < pes::kPrefixBytes)
        header.stuffing += std::exchange(gap, 0);

    WritePackHeader(out, clock);
    header.Write(out, prefix.size() + payload.size());
    out.Bytes(prefix);
    out.Bytes(payload);
    if (gap > 0) {
        pes::WriteStartCode(out, pes::kPaddingStream);
        out.U16Be(gap - pes::kPrefixBytes);
        out.Fill(gap - pes::kPrefixBytes, 0xFF);
    }
}

void WriteNavPack(ByteWriter& out, const NavInfo& nav)
{
    const size_t packStart = out.Position();
    WritePackHeader(out, nav.clock);
    WriteSystemHeader(out);
    WritePci(out, nav);
    WriteDsi(out, nav, packStart);
}

} // namespace tolvane::vob
