// Wireless bitmaps of type 0: one bit a pixel, set for white.
#include "base/system_info.h"
#include "image/codecs/image_codec.h"

#include <climits>
#include <cmath>

namespace tolvane {
namespace {

// Numbers are stored seven bits at a time, the highest first.
constexpr uint8_t kMoreFlag = 0x80;
constexpr uint8_t kGroupMask = 0x7F;

int64_t ReadNumber(ByteReader& in)
{
    int64_t value = 0;
    for (uint8_t byte = kMoreFlag; byte & kMoreFlag;) {
        byte = in.U8();
        value = value << 7 | (byte & kGroupMask);
        if (value > INT_MAX)
            in.Fail();
    }
    return value;
}

void WriteNumber(ByteWriter& out, uint32_t value)
{
    for (int shift = 28; shift > 0; shift -= 7) {
        if (value >> shift != 0)
            out.U8(kMoreFlag | value >> shift);
    }
    out.U8(value & kGroupMask);
}

// Mid greys take, by chance, either a noisy threshold or a regular pattern along the pixels.
bool DitherToWhite(Argb color, uint64_t pixelIndex)
{
    const double level = (0.3 * RedOf(color) + 0.59 * GreenOf(color) + 0.11 * BlueOf(color)) / 255;
    if (level <= 0.1 || level >= 0.9)
        return level >= 0.9;
    if (!RandomBit())
        return level > 0.25 + RandomInt() % 1000 / 999.0 * 0.5;
    const double blacks = level < 0.5 ? (1 - level) / level : 1;
    const double whites = level < 0.5 ? 1 : level / (1 - level);
    return std::fmod(double(pixelIndex), blacks + whites) < whites;
}

} // namespace

TaskResult DecodeWbmp(LTaskContext& task, ImageDecodeRecord& record)
{
    constexpr Argb kShades[] = {kOpaqueBlack, kOpaqueWhite};
    ShowDecoding(task, "WBMP");
    ByteReader& in = record.input;
    if (ReadNumber(in) != 0 || in.U8() != 0) // the type, and no extension headers
        return TaskResult::Failed;
    const int64_t width = ReadNumber(in);
    const int64_t height = ReadNumber(in);
    const size_t rowBytes = DivideRoundingUp(width, 8);
    if (!AllocateOutput(record, ImagePixelFormat::Bgr24, width, height, double(rowBytes)))
        return TaskResult::Failed;
    record.sourceBitDepth = 2;
    return DecodeRows(task, record.output, RowOrder::TopDown,
                      [&](std::span<Argb> colors) { return ExpandIndices(colors, in.Bytes(rowBytes), 1, kShades); });
}

TaskResult EncodeWbmp(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "WBMP");
    ByteWriter& out = record.output;
    out.Zeros(2); // the type, and no extension headers
    WriteNumber(out, record.source.GetWidth());
    WriteNumber(out, record.source.GetHeight());
    uint64_t pixelIndex = 0;
    return VisitRows(task, record.source, RowOrder::TopDown, [&](std::span<const Argb> row) {
        const MutableByteSpan packed = out.Claim(DivideRoundingUp(row.size(), 8));
        for (size_t x = 0; x < row.size(); ++x) {
            if (DitherToWhite(row[x], pixelIndex++))
                SetPackedBit(packed, x);
        }
    });
}

} // namespace tolvane
