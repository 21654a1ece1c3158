// Reads the largest picture of a Windows icon.
#include "image/buffer/pixel_traits.h"
#include "image/codecs/dib_header.h"
#include "image/codecs/image_codec.h"

namespace tolvane {
namespace {

using namespace dib;

struct IcoDirEntry {
    int area = 0;
    int colorCount = 0; // 0 for 256 and more
    size_t size = 0;
    size_t offset = 0;
};

int ReadSide(ByteReader& in)
{
    const int side = in.U8();
    return side == 0 ? 256 : side;
}

// Returns an empty list for anything but an icon, or for a directory that is cut short. The count
// has 16 bits, so even a damaged one asks for no more than 65535 entries.
std::vector<IcoDirEntry> ReadDirectory(ByteReader& in)
{
    if (in.U16Le() != 0 || in.U16Le() != 1)
        return {};
    std::vector<IcoDirEntry> entries(in.U16Le());
    for (IcoDirEntry& entry : entries) {
        // The two sides may be read in either order, since only their product is kept.
        entry.area = ReadSide(in) * ReadSide(in);
        entry.colorCount = in.U8();
        if (in.U8() != 0)
            return {};
        in.Skip(4); // planes, bits per pixel
        entry.size = in.U32Le();
        entry.offset = in.U32Le();
    }
    if (!in.Ok())
        return {};

    // Where an offset is impossible, the pictures are taken to follow the directory back to back.
    size_t next = in.Position();
    // Two entries end the directory at byte 38. If both offsets are 0 and the first size is 100,
    // the pictures are looked for at 38 and 138. The running position also moves on past entries
    // whose own offset was usable.
    for (IcoDirEntry& entry : entries) {
        if (entry.offset < in.Position() || entry.offset >= in.Size())
            entry.offset = next;
        next += entry.size;
    }
    return entries;
}

// Needs at least one entry, which DecodeIco makes sure of. Of two entries with the same area and
// colour count, the later wins.
IcoDirEntry ChooseEntry(std::span<const IcoDirEntry> entries)
{
    IcoDirEntry best = entries.front();
    for (const IcoDirEntry& entry : entries) {
        if ((entry.colorCount == 0 || entry.colorCount >= best.colorCount) && entry.area >= best.area)
            best = entry;
    }
    return best;
}

void ExpandColors(std::span<Argb> colors, ByteSpan row, int bits, std::span<const Argb> palette)
{
    // The palette has an entry for every value that the bits can hold, so the result of
    // ExpandIndices need not be checked.
    if (bits <= 8)
        ExpandIndices(colors, row, bits, palette);
    else if (bits > 16)
        ExpandBgr(colors, row, bits / 8);
    else
        pixel::ConvertRow<pixel::Bgra, pixel::Rgb555<pixel::SpareBit::Set>>(WritableBytesOf(colors).data(), row.data(),
                                                                            colors.size());
}

// The header's height covers the colour rows and, after them, the rows of the transparency mask.
TaskResult DecodeBitmap(LTaskContext& task, ImageDecodeRecord& record)
{
    // A reference, so that what is read here also moves record.input, whose remaining length
    // AllocateOutput measures.
    ByteReader& in = record.input;
    const DibHeader header = ReadDibHeader(in);
    const int bits = header.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return TaskResult::Failed;
    const std::vector<Argb> palette = ReadDibPalette(in, bits <= 8 ? 1U << bits : 0, 4);

    const size_t colorRowBytes = DibRowBytes(header.width, bits);
    // At 32 bits the transparency comes from the pixels themselves, and no mask is read.
    const size_t maskRowBytes = bits == 32 ? 0 : DibRowBytes(header.width, 1);
    const int height = header.height / 2;
    // A 32 by 32 picture with 4 bits takes 16 bytes of colours and 4 of mask a row, so 640 bytes
    // must remain after the palette.
    if (!AllocateOutput(record, ImagePixelFormat::Bgra, header.width, height, double(colorRowBytes + maskRowBytes)))
        return TaskResult::Failed;

    // Colours and mask lie in separate blocks. This reader walks the first while `in` walks the
    // second, so each output row takes one row from both.
    ByteReader colorRows = in.Sub(colorRowBytes * height);
    record.sourceBitDepth = bits;
    return DecodeRows(task, record.output, RowOrder::BottomUp, [&](std::span<Argb> colors) {
        ExpandColors(colors, colorRows.Bytes(colorRowBytes), bits, palette);
        const ByteSpan mask = in.Bytes(maskRowBytes);
        for (size_t x = 0; x < colors.size() && !mask.empty(); ++x) {
            // A set mask bit means transparent; the colour stays and only its alpha is cleared.
            if (PackedSample(mask, x, 1))
                colors[x] &= ~kOpaqueBlack;
        }
        return true;
    });
}

} // namespace

TaskResult DecodeIco(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "ICO");
    const std::vector<IcoDirEntry> entries = ReadDirectory(record.input);
    if (entries.empty())
        return TaskResult::Failed;
    const IcoDirEntry entry = ChooseEntry(entries);
    // Offsets count from the start of the file, not from the end of the directory.
    record.input.Seek(entry.offset);
    if (!AsText(record.input.Rest()).starts_with("\x89PNG\r\n\x1A\n"))
        return DecodeBitmap(task, record);
    // Confines the PNG decoder to this entry's bytes. A bitmap needs no such limit, as its header
    // tells how many rows follow.
    record.input = record.input.Sub(entry.size);
    return DecodePng(task, record);
}

} // namespace tolvane
