#include "video/output/bluray/clip_info.h"

#include "base/bits.h"
#include "base/rational.h"
#include "video/output/bluray/frame_rate.h"
#include "video/output/bluray/ts_packets.h"
#include "video/output/pes.h"

namespace tolvane {
namespace {

constexpr size_t kHeaderBytes = 40;
constexpr std::string_view kLanguage = "eng";

// The file's own clock runs at 45 kHz.
uint64_t ToClipTime(int64_t ticks)
{
    return uint64_t(Rescale(ticks, 1, 2));
}

void WriteGeneralInfo(ByteWriter& out, const ClipInfo& clip)
{
    constexpr int kMovie = 1, kGraphicsSubPath = 5;
    const int64_t seconds = std::max<int64_t>(Rescale(clip.lastTime - clip.startTime, 1, pes::kTicksPerSecond), 1);
    out.U16Be(0);
    out.U8(1); // an AV stream
    out.U8(clip.isGraphics ? kGraphicsSubPath : kMovie);
    out.U32Be(0); // no connection to another clip's arrival clock
    out.U32Be(clip.sourcePacketCount * ts::kSourcePacketBytes / uint64_t(seconds));
    out.U32Be(clip.sourcePacketCount);
    out.Zeros(128);
    out.U16Be(30); // the stream's type, of whose fields only the first is valid
    out.U8(0x80);
    out.PaddedText("HDMV", 29);
}

void WriteSequenceInfo(ByteWriter& out, const ClipInfo& clip)
{
    out.U16Be(1); // one run of the arrival clock
    out.U32Be(0); // from the first packet
    out.U8(1);    // with one run of the system clock
    out.U8(0);
    out.U16Be(ts::kPcrPid);
    out.U32Be(0); // from the first packet
    out.U32Be(ToClipTime(clip.startTime));
    out.U32Be(ToClipTime(clip.lastTime + pes::kTicksPerSecond / 2));
}

// Gives the position at which the stream's attributes end.
size_t BeginStream(ByteWriter& out, ts::Pid pid, ts::StreamType type, size_t length)
{
    out.U16Be(pid);
    out.U8(length);
    out.U8(type);
    return out.Position() - 1 + length;
}

void WriteProgramInfo(ByteWriter& out, const ClipInfo& clip)
{
    constexpr int kInterlaced1080 = 4, kProgressive1080 = 6;
    constexpr int kAspect16To9 = 3; // the only aspect of 1920 x 1080: a standard TV picture is pillarboxed
    constexpr size_t kAttributeBytes = 21, kGraphicsAttributeBytes = 45;

    out.U16Be(1); // one program
    out.U32Be(0); // from the first packet
    out.U16Be(ts::kPmtPid);
    out.U8(clip.isGraphics ? 1 : 2); // streams
    out.U8(0);
    if (clip.isGraphics) {
        const size_t end = BeginStream(out, ts::kGraphicsPid, ts::kInteractiveGraphics, kGraphicsAttributeBytes);
        out.Text(kLanguage);
        out.PadTo(end);
        return;
    }

    size_t end = BeginStream(out, ts::kVideoPid, ts::kH264Video, kAttributeBytes);
    const int format = IsProgressive(clip.frameRate) ? kProgressive1080 : kInterlaced1080;
    out.U8(uint64_t(format << 4 | int(clip.frameRate)));
    out.U8(kAspect16To9 << 4);
    out.PadTo(end);

    end = BeginStream(out, ts::kAudioPid, ts::kLpcmAudio, kAttributeBytes);
    out.U8(ts::kStereo96kHz);
    out.Text(kLanguage);
    out.PadTo(end);
}

// A fine entry has the low bits of a time and of a packet number. The coarse entry before it has the rest.
void WriteEntryPoints(ByteWriter& out, const ClipInfo& clip)
{
    constexpr int kCoarseTimeShift = 19, kFineTimeShift = 9, kFinePacketBits = 17;
    constexpr size_t kCoarseEntryBytes = 8;
    constexpr size_t kTablesOffset = 14;
    if (clip.isGraphics)
        return;

    ByteWriter coarse, fine;
    BitWriter coarseBits(coarse), fineBits(fine);
    const auto highBits = [](const LM2tsEpEntry& point) {
        return std::pair(point.pts >> kCoarseTimeShift, point.sourcePacket >> kFinePacketBits);
    };
    for (size_t i = 0; i < clip.entryPoints.size(); ++i) {
        const LM2tsEpEntry& point = clip.entryPoints[i];
        if (i == 0 || highBits(point) != highBits(clip.entryPoints[i - 1])) {
            coarseBits.Bits(18, i);
            coarseBits.Bits(14, uint64_t(point.pts >> kCoarseTimeShift));
            coarseBits.Bits(32, point.sourcePacket);
        }
        fineBits.Bits(4, 0); // no change of angle, and the picture's size is not stated
        fineBits.Bits(11, uint64_t(point.pts >> kFineTimeShift));
        fineBits.Bits(kFinePacketBits, point.sourcePacket);
    }

    out.U16Be(1); // a map of entry points
    out.U16Be(1); // for one stream
    out.U16Be(ts::kVideoPid);
    BitWriter bits(out);
    bits.Bits(14, 1); // of video
    bits.Bits(16, coarse.Size() / kCoarseEntryBytes);
    bits.Bits(18, clip.entryPoints.size());
    out.U32Be(kTablesOffset);
    out.U32Be(sizeof(uint32_t) + coarse.Size()); // where the fine entries start
    out.Bytes(coarse.Data());
    out.Bytes(fine.Data());
}

void WriteMarks(ByteWriter&, const ClipInfo&) {}

} // namespace

LByteBuffer BuildClipInfoFile(const ClipInfo& clip)
{
    ByteWriter out;
    out.Text("HDMV0100");
    size_t addressField = out.Position();
    out.PadTo(kHeaderBytes);

    // The header has the address of each block but the first.
    for (const auto writeBlock :
         {WriteGeneralInfo, WriteSequenceInfo, WriteProgramInfo, WriteEntryPoints, WriteMarks}) {
        const size_t start = out.Position();
        if (start != kHeaderBytes)
            out.PatchU32Be(std::exchange(addressField, addressField + sizeof(uint32_t)), start);
        out.U32Be(0);
        writeBlock(out, clip);
        out.PatchU32Be(start, out.Position() - start - sizeof(uint32_t));
    }
    return out.Take();
}

} // namespace tolvane
