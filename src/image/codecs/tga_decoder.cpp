#include "image/buffer/pixel_traits.h"
#include "image/codecs/image_codec.h"
#include "image/codecs/tga_header.h"

namespace tolvane {
namespace {

using namespace tga;

bool IsColorDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// None for a file that we cannot read.
ImagePixelFormat ChooseFormat(const TgaHeader& header)
{
    const auto withAlpha = [](bool has) { return has ? ImagePixelFormat::Bgra : ImagePixelFormat::Bgr24; };
    const int bits = header.pixelBits;
    const int alphaBits = header.descriptor & TgaHeader::kAlphaBitsMask;
    if (header.mapType > 1 || (header.mapType == 0 && header.mapLength != 0))
        return ImagePixelFormat::None;
    if (header.GetKind() == Kind::ColorMapped && bits == 8 && header.mapLength != 0 &&
        IsColorDepth(header.mapEntryBits))
        return withAlpha(header.mapEntryBits == 32);
    if (header.GetKind() == Kind::TrueColor && IsColorDepth(bits) && (bits != 32 || alphaBits == 0 || alphaBits == 8))
        return withAlpha(bits == 32 && alphaBits == 8);
    if (header.GetKind() == Kind::Grey && (bits == 8 || bits == 16))
        return withAlpha(bits == 16);
    return ImagePixelFormat::None;
}

Argb ReadColor(ByteReader& in, int bits)
{
    if (bits == 32)
        return in.U32Le();
    if (bits == 24)
        return in.U24Le() | kOpaqueBlack;
    const ByteSpan word = in.Bytes(2);
    return word.empty() ? 0 : pixel::Rgb555<pixel::SpareBit::Set>::Load(word.data());
}

// Packets may cross the ends of rows. What the last one holds beyond the picture is never asked for.
class PixelReader {
public:
    PixelReader(ByteReader& in, const TgaHeader& header)
        : m_in(in), m_header(header), m_left(header.imageType & TgaHeader::kRunLengthFlag ? 0 : SIZE_MAX)
    {
        ByteReader map = in.Sub(size_t{header.mapLength} * DivideRoundingUp(header.mapEntryBits + 0U, 8));
        while (header.GetKind() == Kind::ColorMapped && !map.AtEnd())
            m_map.push_back(ReadColor(map, header.mapEntryBits));
    }

    Argb Next()
    {
        const bool startsPacket = m_left == 0;
        if (startsPacket) {
            const uint8_t packet = m_in.U8();
            m_isRun = packet & kRunPacket;
            m_left = (packet & ~kRunPacket) + 1;
        }
        if (startsPacket || !m_isRun)
            m_color = ReadValue();
        --m_left;
        return m_color;
    }

private:
    Argb ReadValue()
    {
        if (m_header.GetKind() == Kind::TrueColor)
            return ReadColor(m_in, m_header.pixelBits);
        const uint8_t value = m_in.U8();
        if (m_header.GetKind() == Kind::Grey)
            return MakeArgb(m_header.pixelBits == 16 ? m_in.U8() : 255, value, value, value);
        if (const size_t entry = size_t{value} - m_header.firstMapIndex; entry < m_map.size())
            return m_map[entry];
        m_in.Fail();
        return 0;
    }

    ByteReader& m_in;
    const TgaHeader& m_header;
    std::vector<Argb> m_map;
    size_t m_left;
    bool m_isRun = false;
    Argb m_color = 0;
};

} // namespace

TaskResult DecodeTga(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "TGA");
    ByteReader& in = record.input;
    const TgaHeader header = TgaHeader::Read(in);
    const ImagePixelFormat format = ChooseFormat(header);
    if (format == ImagePixelFormat::None)
        return TaskResult::Failed;
    in.Skip(header.idLength);
    PixelReader pixels(in, header);

    const double pixelBytes = header.pixelBits / 8.0;
    const double leastBytes =
        header.imageType & TgaHeader::kRunLengthFlag ? (1 + pixelBytes) / kLongestPacket : pixelBytes;
    if (!AllocateOutput(record, format, header.width, header.height, header.width * leastBytes))
        return TaskResult::Failed;

    record.sourceBitDepth = header.pixelBits;
    const RowOrder order = header.descriptor & TgaHeader::kTopDownFlag ? RowOrder::TopDown : RowOrder::BottomUp;
    return DecodeRows(task, record.output, order, [&](std::span<Argb> colors) {
        for (Argb& color : colors)
            color = pixels.Next();
        if (header.descriptor & TgaHeader::kRightToLeftFlag)
            std::reverse(colors.begin(), colors.end());
        return in.Ok();
    });
}

} // namespace tolvane
