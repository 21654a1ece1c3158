/*
 * Turns a picture into the two variable parts of a GIF frame. EncodeGifFrame reduces it to a
 * palette and indices, then packs the palette as a table and the indices as LZW codes cut into
 * sub-blocks. The encoder carries its unfinished string from one row to the next, so all rows must
 * go through one instance, top to bottom, before Finish.
 */
#include "image/codecs/gif_frame.h"

#include "image/codecs/palette.h"

#include <bit>

namespace tolvane {
namespace {

constexpr int kLargestSide = 0xFFFF;
// A table of two colours has 1 bit, yet its codes still start from size 2.
constexpr int kLeastCodeSize = 2;
constexpr int kCodeLimit = 4096;
constexpr size_t kSubBlockBytes = 255;

// GIF89a, appendix F.
class LzwEncoder {
public:
    // With code size 2, clear is 4, end is 5, the first new string gets 6, and codes start 3 bits
    // wide.
    explicit LzwEncoder(int codeSize) : m_clearCode(1 << codeSize), m_codeSize(codeSize), m_width(codeSize + 1)
    {
        Restart();
    }

    void Add(std::span<const uint8_t> indices)
    {
        for (const uint8_t index : indices) {
            if (m_prefix < 0) {
                m_prefix = index;
                continue;
            }
            // A code stays below 4096, so it and the index fit in 20 bits and the key is unique.
            const uint32_t string = uint32_t(m_prefix) << 8 | index;
            Slot& slot = Find(string);
            if (slot.code != 0) {
                m_prefix = slot.code;
                continue;
            }
            // The string is new: write the known part, define the whole, and start again from this
            // index. At code size 2, indices 1 1 1 give 4 (clear), 1, then 6 for the pair, then 5
            // (end).
            PutPrefix();
            if (m_nextCode < kCodeLimit)
                slot = {string, m_nextCode++};
            else
                Restart();
            m_prefix = index;
        }
    }

    // Needs at least one index added before, as m_prefix is -1 until then. The buffer is moved
    // out, so the encoder is used up afterwards.
    LByteBuffer Finish()
    {
        PutPrefix();
        Put(m_clearCode + 1); // end of information
        if (m_pendingCount > 0)
            m_bytes.push_back(uint8_t(m_pending));
        return std::move(m_bytes);
    }

private:
    static constexpr int kSlotBits = 14;

    struct Slot {
        uint32_t string = 0; // the code of all but its last index, and that index
        int code = 0;        // 0: the slot is free
    };

    Slot& Find(uint32_t string)
    {
        // The product's top 14 bits choose the first slot. There are 16384 slots for fewer than
        // 4096 strings, so the search always meets a free one.
        size_t at = string * 0x9E3779B1U >> (32 - kSlotBits);
        while (m_slots[at].code != 0 && m_slots[at].string != string)
            at = (at + 1) % m_slots.size();
        return m_slots[at];
    }

    void Restart()
    {
        // The clear code must go out at the old width, which the decoder still expects, before the
        // width is reset.
        Put(m_clearCode);
        m_slots.assign(size_t{1} << kSlotBits, {});
        m_nextCode = m_clearCode + 2;
        m_width = m_codeSize + 1;
    }

    // The decoder defines a code for each one it reads, and widens when the next would not fit.
    void PutPrefix()
    {
        Put(m_prefix);
        // At code size 2 the third code after a clear is still 3 bits, and the fourth is 4. The
        // limit keeps codes from growing beyond 12 bits.
        if (m_nextCode == 1 << m_width && m_nextCode < kCodeLimit)
            ++m_width;
    }

    // Least significant bit first.
    void Put(int code)
    {
        // At most 7 bits are left over from the last call, so 12 more fit easily.
        m_pending |= uint32_t(code) << m_pendingCount;
        for (m_pendingCount += m_width; m_pendingCount >= 8; m_pendingCount -= 8, m_pending >>= 8)
            m_bytes.push_back(uint8_t(m_pending));
    }

    const int m_clearCode;
    const int m_codeSize;
    int m_width;
    int m_nextCode = 0;
    int m_prefix = -1;
    std::vector<Slot> m_slots;
    uint32_t m_pending = 0;
    int m_pendingCount = 0;
    LByteBuffer m_bytes;
};

LByteBuffer MakeColorTable(const ColorPalette& palette, int colorBits)
{
    ByteWriter out;
    for (const Argb color : palette.colors)
        out.U24Be(color);
    // Five colours need 3 bits, so the table is filled up from 15 to 24 bytes.
    out.PadTo(size_t{3} << colorBits);
    return out.Take();
}

LByteBuffer CompressIndices(const LImageBuffer& indexed, int colorBits)
{
    const int codeSize = std::max(colorBits, kLeastCodeSize);
    LzwEncoder encoder(codeSize);
    for (int y = 0; y < indexed.GetHeight(); ++y)
        encoder.Add({indexed.Row(y), size_t(indexed.GetWidth())});
    const LByteBuffer codes = encoder.Finish();

    ByteWriter out;
    out.U8(codeSize);
    // A block's length is one byte: 600 bytes of codes become blocks of 255, 255 and 90. The
    // length 0 is kept for the terminator.
    for (ByteReader in(codes); !in.AtEnd();) {
        const ByteSpan block = in.Bytes(std::min(in.Remaining(), kSubBlockBytes));
        out.U8(block.size());
        out.Bytes(block);
    }
    out.U8(0);
    return out.Take();
}

} // namespace

std::optional<GifFrameParts> EncodeGifFrame(const LImageBuffer& image)
{
    LSilentTaskContext task;
    ColorPalette palette;
    LImageBuffer indexed;
    if (image.GetWidth() > kLargestSide || image.GetHeight() > kLargestSide ||
        GenerateColorPalette(task, image, {.ignoreTransparency = true}, palette) != TaskResult::Done ||
        ConvertToIndexedColor(task, image, palette, indexed) != TaskResult::Done)
        return std::nullopt;

    // 256 colours give 8 bits and 5 give 3. A single colour would give 0, hence the lower bound of
    // 1.
    const int colorBits = std::max(1, int(std::bit_width(palette.colors.size() - 1)));
    return GifFrameParts{image.GetSize(), colorBits, MakeColorTable(palette, colorBits),
                         CompressIndices(indexed, colorBits)};
}

} // namespace tolvane
