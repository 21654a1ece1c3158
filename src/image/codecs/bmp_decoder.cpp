/*
 * Decodes a BMP file into the output image of a decode record. The file header yields the pixel
 * offset; then the info header, channel masks and palette are read in that order, because each
 * starts where the one before it ended. Once the reader stands at the pixels, rows are decoded one
 * at a time through DecodeRows, either from plain packed data or from run-length codes. The
 * run-length reader carries state from row to row, so its rows must be read in file order.
 * Resolution and source depth are recorded only after all pixels have decoded.
 */
#include "image/codecs/dib_header.h"
#include "image/codecs/image_codec.h"

#include <array>
#include <bit>

namespace tolvane {
namespace {

using namespace dib;

constexpr uint32_t kMostColors = 256;

// The bits of one channel within a pixel. They need not be neighbours.
class BmpChannelMask {
public:
    // The 64-bit shift lets a mask of all 32 bits work. An empty mask gives a maximum of 0, which
    // Extract must not divide by.
    BmpChannelMask(uint32_t mask = 0) : m_mask(mask), m_most((uint64_t{1} << std::popcount(mask)) - 1) {}

    uint32_t Mask() const { return m_mask; }

    uint32_t Extract(uint32_t pixel, uint32_t withoutMask) const
    {
        // Scales to 0..255 with rounding. For a 5-bit channel, 31 gives 255 and 16 gives (4080 +
        // 15) / 31 = 132.
        return m_mask == 0 ? withoutMask : static_cast<uint32_t>((Gather(pixel) * 255 + m_most / 2) / m_most);
    }

private:
    uint64_t Gather(uint32_t pixel) const
    {
        // The mask is not zero here, as Extract has dealt with that; counting the zeros of 0 would
        // give a shift of 32.
        const int shift = std::countr_zero(m_mask);
        if (m_mask >> shift == m_most)
            return (pixel & m_mask) >> shift;
        uint64_t value = 0;
        // Scattered bits are packed together from the highest down: mask 1010 and pixel 1000 give
        // binary 10.
        for (int bit = 31; bit >= shift; --bit) {
            if (m_mask >> bit & 1)
                value = value << 1 | (pixel >> bit & 1);
        }
        return value;
    }

    uint32_t m_mask;
    uint64_t m_most;
};

using ChannelMasks = std::array<BmpChannelMask, 4>; // red, green, blue, alpha

struct Dib {
    DibHeader header;
    ChannelMasks masks;
    std::vector<Argb> palette;

    bool IsRunLength() const
    {
        return header.compression == Compression::Rle8 || header.compression == Compression::Rle4;
    }
    // 16-bit pixels need masks even without BitFields; ReadMasks then supplies 5 bits per channel.
    bool HasMasks() const { return header.compression == Compression::BitFields || header.bitsPerPixel == 16; }
};

// Later code relies on these limits: run-length rows have 4 or 8 bits per pixel, and masked pixels
// have 16 or 32.
bool IsSupported(const DibHeader& header)
{
    const int bits = header.bitsPerPixel;
    if ((header.size != kCoreHeaderSize && header.size < kInfoHeaderSize) || header.colorsUsed > kMostColors)
        return false;
    switch (header.compression) {
    case Compression::None:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case Compression::Rle8:
        return bits == 8 && header.height > 0;
    case Compression::Rle4:
        return bits == 4 && header.height > 0;
    case Compression::BitFields:
        return bits == 16 || bits == 32;
    }
    return false;
}

// Reads the rest of the header. The masks lie in it, or follow one that is too short for them.
ChannelMasks ReadMasks(ByteReader& in, const DibHeader& header)
{
    constexpr size_t kColorMaskBytes = 12;
    const bool hasBitFields = header.compression == Compression::BitFields;
    // The subtraction is capped because a core header is shorter than an info header and the
    // unsigned result would wrap.
    const size_t restOfHeader = header.size - std::min(header.size, kInfoHeaderSize);
    ByteReader fields = in.Sub(restOfHeader == 0 && hasBitFields ? kColorMaskBytes : restOfHeader);
    if (!hasBitFields)
        return {0x7C00, 0x03E0, 0x001F, 0};

    ChannelMasks masks;
    // Bits above the pixel count as taken from the start, so one test refuses both overlapping
    // masks and masks that reach outside the pixel. The value has 64 bits because shifting a
    // 32-bit one by 32 is undefined.
    uint64_t taken = ~uint64_t{0} << header.bitsPerPixel;
    for (BmpChannelMask& mask : masks) {
        mask = fields.U32Le();
        if (mask.Mask() & taken)
            in.Fail();
        taken |= mask.Mask();
    }
    return masks;
}

bool ReadPlainRow(ByteReader& in, const Dib& dib, std::span<Argb> colors)
{
    const int bits = dib.header.bitsPerPixel;
    const ByteSpan row = in.Bytes(DivideRoundingUp(colors.size() * bits, 8));
    if (!in.Ok())
        return false;
    // Skips the row's padding, but no more than is left, so a file that ends right after its last
    // pixel still decodes.
    in.Skip(std::min(DibRowBytes(colors.size(), bits) - row.size(), in.Remaining()));

    if (bits <= 8)
        return ExpandIndices(colors, row, bits, dib.palette);
    if (!dib.HasMasks()) {
        ExpandBgr(colors, row, bits / 8);
        return true;
    }
    ByteReader pixels(row);
    const auto& [red, green, blue, alpha] = dib.masks;
    for (Argb& color : colors) {
        const uint32_t pixel = bits == 16 ? pixels.U16Le() : pixels.U32Le();
        // A channel without a mask reads as 0, and a missing alpha as opaque.
        color =
            MakeArgb(alpha.Extract(pixel, 255), red.Extract(pixel, 0), green.Extract(pixel, 0), blue.Extract(pixel, 0));
    }
    return true;
}

// Every pixel must be there: short lines and jumps, which leave pixels undefined, are refused.
class RunLengthReader {
public:
    RunLengthReader(ByteReader& in, const Dib& dib) : m_in(in), m_dib(dib), m_bits(dib.header.bitsPerPixel) {}

    bool ReadRow(std::span<Argb> colors)
    {
        m_indices.clear();
        // Some writers encode the padding of a row too.
        const size_t mostIndices = DibRowBytes(colors.size(), m_bits) * 8 / m_bits;
        while (!m_ended && m_in.Ok() && m_indices.size() <= mostIndices) {
            const uint8_t count = m_in.U8();
            const uint8_t value = m_in.U8();
            if (count > 0) {
                // At 4 bits a run alternates between the two halves of `value`; at 8 bits it
                // repeats the whole byte.
                for (size_t i = 0; i < count; ++i)
                    m_indices.push_back(PackedSample({&value, 1}, i % (8 / m_bits), m_bits));
            } else if (value > kDelta) {
                ReadLiteral(value);
            } else {
                // The end of the bitmap also ends its last row. Any later ReadRow then fails
                // without reading on.
                m_ended = value == kEndOfBitmap;
                return m_in.Ok() && value != kDelta && m_indices.size() >= colors.size() &&
                       ExpandIndices(colors, m_indices, 8, m_dib.palette);
            }
        }
        return false;
    }

    // The end code may already have been read in place of the last row's end. Otherwise it must
    // come next, as the bytes 0 and 1.
    bool ReadEnd() { return m_ended || m_in.U16Be() == kEndOfBitmap; }

private:
    static constexpr uint8_t kEndOfBitmap = 1;
    static constexpr uint8_t kDelta = 2;

    void ReadLiteral(size_t count)
    {
        // Literals are padded to 16 bits: 5 indices at 4 bits take 20 bits, hence 4 bytes.
        const ByteSpan packed = m_in.Bytes(DivideRoundingUp(count * m_bits, 16) * 2);
        for (size_t i = 0; i < count && m_in.Ok(); ++i)
            m_indices.push_back(PackedSample(packed, i, m_bits));
    }

    ByteReader& m_in;
    const Dib& m_dib;
    int m_bits;
    LByteBuffer m_indices;
    bool m_ended = false;
};

TaskResult DecodePixels(LTaskContext& task, ImageDecodeRecord& record, const Dib& dib)
{
    // Two bytes code at most 255 pixels, so a row of 510 needs at least 4 bytes of input.
    constexpr double kLeastBytesPerRunPixel = 2.0 / 255;
    const DibHeader& header = dib.header;
    const ImagePixelFormat format = header.bitsPerPixel == 32 ? ImagePixelFormat::Bgra : ImagePixelFormat::Bgr24;
    const double leastPixelBytes = dib.IsRunLength() ? kLeastBytesPerRunPixel : header.bitsPerPixel / 8.0;
    // Widened before taking the absolute value, since the lowest 32-bit height has no positive
    // counterpart.
    if (!AllocateOutput(record, format, header.width, std::abs(int64_t{header.height}), header.width * leastPixelBytes))
        return TaskResult::Failed;

    const RowOrder order = header.height < 0 ? RowOrder::TopDown : RowOrder::BottomUp;
    if (!dib.IsRunLength())
        return DecodeRows(task, record.output, order, [&](auto row) { return ReadPlainRow(record.input, dib, row); });
    RunLengthReader reader(record.input, dib);
    const TaskResult result = DecodeRows(task, record.output, order, [&](auto row) { return reader.ReadRow(row); });
    // The end code is checked only after success, so a cancelled decoding is still reported as
    // cancelled.
    return result == TaskResult::Done && !reader.ReadEnd() ? TaskResult::Failed : result;
}

// A `pixelOffset` of 0 means right after the palette.
TaskResult DecodeDib(LTaskContext& task, ImageDecodeRecord& record, size_t pixelOffset)
{
    ShowDecoding(task, "DIB");
    ByteReader& in = record.input;
    Dib dib{ReadDibHeader(in)};
    const DibHeader& header = dib.header;
    if (!IsSupported(header))
        return TaskResult::Failed;
    dib.masks = ReadMasks(in, header);
    dib.palette = ReadDibPalette(in, header.colorsUsed, header.size == kCoreHeaderSize ? 3 : 4);
    // An offset back into the header, masks or palette is refused. Zero leaves the reader where
    // the palette ended.
    if (pixelOffset >= in.Position())
        in.Seek(pixelOffset);
    else if (pixelOffset != 0)
        return TaskResult::Failed;

    if (const TaskResult result = DecodePixels(task, record, dib); result != TaskResult::Done)
        return result;
    record.output.SetResolution(header.resolutionX, header.resolutionY);
    // Swapped on purpose: with 2000 pixels per metre across and 1000 down, a pixel is half as wide
    // as it is high, 1000:2000.
    record.output.SetPixelAspect({static_cast<int>(header.resolutionY), static_cast<int>(header.resolutionX)});
    MakeOpaqueIfAlphaIsUnused(record.output);
    record.sourceBitDepth = header.bitsPerPixel;
    return TaskResult::Done;
}

} // namespace

TaskResult DecodeBmp(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "BMP");
    if (record.input.Text(2) != "BM")
        return TaskResult::Failed;
    record.input.Skip(8); // file size, reserved
    // Counted from the start of the file, so DecodeDib must go on with this same reader.
    const uint32_t pixelOffset = record.input.U32Le();
    LSubTaskContext bitmap(task, 0, 1);
    return DecodeDib(bitmap, record, pixelOffset);
}

} // namespace tolvane
