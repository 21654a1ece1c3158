// Sun raster files: 1, 8, 24 or 32 bits in, plain or run-length coded; plain 24 bits out.
#include "image/buffer/pixel_traits.h"
#include "image/codecs/image_codec.h"

namespace tolvane {
namespace {

constexpr uint32_t kMagic = 0x59A66A95;
constexpr uint8_t kRunFlag = 0x80;
// The longest run turns three bytes into 256, so coded data cannot be shorter than this share of
// the rows.
constexpr double kLeastCodedBytesPerByte = 3.0 / 256;

enum class RasterType : uint32_t { Old = 0, Standard = 1, ByteEncoded = 2, Rgb = 3 };
enum class MapType : uint32_t { None = 0, Rgb = 1 };

// The fields stand in the order of the file, and DecodeRas fills them in that order.
struct SunRasterHeader {
    uint32_t magic;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t dataLength;
    RasterType type;
    MapType mapType;
    uint32_t mapLength;

    bool IsSupported() const
    {
        // Indexed pixels may come with or without a map; direct ones are accepted without a map
        // alone.
        const bool isIndexed = (depth == 1 || depth == 8) && mapType <= MapType::Rgb;
        const bool isDirect = (depth == 24 || depth == 32) && mapType == MapType::None;
        return magic == kMagic && type <= RasterType::Rgb && (isIndexed || isDirect);
    }
};

// Rows are padded to 16 bits.
uint64_t RowBytes(uint64_t width, uint64_t depth)
{
    // Three pixels of 24 bits are 72 bits, which round up to five 16-bit units, or 10 bytes. The
    // 64-bit parameters keep a large width from overflowing the product.
    return DivideRoundingUp(width * depth, 16) * 2;
}

// The map holds all reds, then all greens, then all blues.
std::vector<Argb> MakePalette(const SunRasterHeader& header, ByteSpan map)
{
    if (header.mapType == MapType::None && header.depth == 1)
        return {kOpaqueWhite, kOpaqueBlack};
    const bool isGrey = header.mapType == MapType::None;
    // `count` is also the distance between the reds, greens and blues, so it must not be capped
    // along with the palette. A map of 768 bytes has its greens from 256 and its blues from 512.
    const size_t count = isGrey ? 256 : map.size() / 3;
    std::vector<Argb> palette(std::min<size_t>(count, 256));
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = isGrey ? Grey(i) : MakeRgb(map[i], map[count + i], map[2 * count + i]);
    return palette;
}

// Runs may cross the ends of rows.
class RowReader {
public:
    // The buffer is sized for plain files too, because Read takes the length of a row from it.
    RowReader(ByteReader& in, bool isEncoded, size_t rowBytes) : m_in(in), m_isEncoded(isEncoded), m_row(rowBytes) {}

    // For coded data the result is a view of m_row, valid until the next call overwrites it. What
    // is left of a run stays in m_left for the next row.
    ByteSpan Read()
    {
        if (!m_isEncoded)
            return m_in.Bytes(m_row.size());
        for (uint8_t& byte : m_row) {
            if (m_left == 0)
                ReadRun();
            --m_left;
            byte = m_value;
        }
        return m_row;
    }

private:
    void ReadRun()
    {
        m_value = m_in.U8();
        // The flag is followed by a count less one and a value: 80 04 07 gives five bytes of 07. A
        // count of 0 has no value after it and stands for the byte 80 itself, which m_value
        // already holds. Any other byte stands for itself.
        m_left = m_value == kRunFlag ? m_in.U8() + 1 : 1;
        if (m_left > 1)
            m_value = m_in.U8();
    }

    ByteReader& m_in;
    bool m_isEncoded;
    LByteBuffer m_row;
    uint8_t m_value = 0;
    int m_left = 0;
};

// A pixel is B, G, R, or R, G, B in a file of that type. With 32 bits, alpha or a filler comes first.
void ExpandDirect(std::span<Argb> colors, ByteSpan row, const SunRasterHeader& header)
{
    ExpandBgr(colors, row, header.depth / 8);
    for (Argb& color : colors) {
        // ExpandBgr takes the leading byte for blue, which shifts every channel by one place.
        // Bytes FF 01 02 03 arrive as 0x030201FF, and the rotation makes them 0xFF030201.
        if (header.depth == 32)
            color = std::rotr(color, 8);
        if (header.type == RasterType::Rgb)
            color = pixel::SwapRedAndBlue(color);
    }
}

} // namespace

TaskResult DecodeRas(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "RAS");
    ByteReader& in = record.input;
    // The braces fix the order of these reads, from left to right.
    const SunRasterHeader header{in.U32Be(),          in.U32Be(), in.U32Be(),
                                 in.U32Be(),          in.U32Be(), RasterType(in.U32Be()),
                                 MapType(in.U32Be()), in.U32Be()};
    if (!header.IsSupported())
        return TaskResult::Failed;
    // The map's bytes are read even where MakePalette has no use for them, since the pixels start
    // after them.
    const std::vector<Argb> palette = MakePalette(header, in.Bytes(header.mapLength));

    const bool isEncoded = header.type == RasterType::ByteEncoded;
    const uint64_t rowBytes = RowBytes(header.width, header.depth);
    if (!AllocateOutput(record, header.depth == 32 ? ImagePixelFormat::Bgra : ImagePixelFormat::Bgr24, header.width,
                        header.height, double(rowBytes) * (isEncoded ? kLeastCodedBytesPerByte : 1)))
        return TaskResult::Failed;

    record.sourceBitDepth = 24;
    RowReader reader(in, isEncoded, rowBytes);
    const TaskResult result = DecodeRows(task, record.output, RowOrder::TopDown, [&](std::span<Argb> colors) {
        const ByteSpan row = reader.Read();
        // Tested before the row is used, as a failed read may return fewer bytes than a row needs.
        if (!in.Ok())
            return false;
        if (header.depth <= 8)
            return ExpandIndices(colors, row, static_cast<int>(header.depth), palette);
        ExpandDirect(colors, row, header);
        return true;
    });
    // The first byte of a 32-bit pixel may be alpha or a filler, and that can be judged only once
    // all the rows are in.
    if (result == TaskResult::Done)
        MakeOpaqueIfAlphaIsUnused(record.output);
    return result;
}

TaskResult EncodeRas(LTaskContext& task, const ImageEncodeRecord& record)
{
    constexpr int kDepth = 24;
    ShowEncoding(task, "RAS");
    const LSize size = record.source.GetSize();
    ByteWriter& out = record.output;
    out.U32Be(kMagic);
    out.U32Be(size.width);
    out.U32Be(size.height);
    out.U32Be(kDepth);
    // Counts the padding as well: 3 by 2 pixels make 2 rows of 10 bytes, so 20.
    out.U32Be(RowBytes(size.width, kDepth) * size.height);
    out.U32Be(static_cast<uint32_t>(RasterType::Standard));
    out.U32Be(static_cast<uint32_t>(MapType::None));
    out.U32Be(0);
    return VisitRows(task, record.source, RowOrder::TopDown, [&](std::span<const Argb> row) {
        WriteBgr(out, row, kDepth / 8);
        // An odd width gives an odd number of bytes, so one zero fills the row up to 16 bits: 9 +
        // 1 = 10 for three pixels, in step with RowBytes.
        out.Zeros(row.size() % 2);
    });
}

} // namespace tolvane
