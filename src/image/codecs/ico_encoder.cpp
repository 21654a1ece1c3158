// Writes a Windows icon with one picture in several sizes and depths.
#include "image/buffer/blit.h"
#include "image/buffer/scale.h"
#include "image/codecs/dib_header.h"
#include "image/codecs/image_codec.h"
#include "image/codecs/palette.h"

#include <map>

namespace tolvane {
namespace {

using namespace dib;

// Pictures of this side are stored as PNG, the smaller ones as bitmaps.
constexpr int kPngSide = 256;
// Alpha 126 is masked out, 127 is still shown.
constexpr int kLeastVisibleAlpha = 127;
constexpr size_t kIconHeaderSize = 6;
constexpr size_t kDirectoryEntrySize = 16;

struct EntryFormat {
    IcoEntry flag;
    int side;
    int bits;
};

// In the order of the file.
constexpr EntryFormat kEntryFormats[] = {
    {kIco16x4, 16, 4},   {kIco16x8, 16, 8}, {kIco16x32, 16, 32}, {kIco32x4, 32, 4},   {kIco32x8, 32, 8},
    {kIco32x32, 32, 32}, {kIco48x4, 48, 4}, {kIco48x8, 48, 8},   {kIco48x32, 48, 32}, {kIco256x32, kPngSide, 32},
    {kIco24x4, 24, 4},   {kIco24x8, 24, 8}, {kIco24x32, 24, 32},
};

// The body is built in full before anything is output, because the directory in front needs its
// size.
struct Entry {
    EntryFormat format;
    ByteWriter body;
};

// The source, fitted and centred on a transparent square.
LImageBuffer MakePicture(const LImageBuffer& source, int side)
{
    // A source of 100 by 50 becomes 32 by 16 for side 32 and is placed 8 rows down. If scaling
    // fails, the image returned is invalid, which EncodeIco tests.
    const LSize size = FitSizeKeepAspect(source.GetSize(), {side, side});
    LImageBuffer scaled;
    if (!ResizeImage(source, scaled, size.width, size.height, false, ResizeFilter::Linear))
        return {};
    LImageBuffer picture(ImagePixelFormat::Bgra, side, side);
    picture.ClearPixels();
    BlitImageSimple(scaled, picture, {(side - size.width) / 2, (side - size.height) / 2}, scaled.GetBounds());
    return picture;
}

// Writes the colour table and then the rows of indices, each padded to four bytes. On failure
// nothing has been written.
bool WriteIndexedColors(ByteWriter& out, const LImageBuffer& picture, int bits)
{
    LSilentTaskContext silent;
    ColorPalette palette;
    LImageBuffer indices;
    if (GenerateColorPalette(silent, picture, {1 << bits, PaletteMethod::Octree, true}, palette) != TaskResult::Done ||
        ConvertToIndexedColor(silent, picture, palette, indices) != TaskResult::Done)
        return false;

    // The header leaves its colour count at 0, which readers take as a full table, so a shorter
    // palette must be filled up to 16 or 256 entries.
    palette.colors.resize(size_t{1} << bits);
    for (const Argb color : palette.colors)
        out.U32Le(color & ~kOpaqueBlack);
    VisitRows(silent, indices, RowOrder::BottomUp, [&](std::span<const Argb> row) {
        const MutableByteSpan packed = out.Claim(DibRowBytes(row.size(), bits));
        // Samples go in from the most significant bit: with 4 bits, x 0 takes the high half of
        // byte 0 and x 1 the low half. The OR relies on the claimed bytes starting at zero.
        for (size_t x = 0; x < row.size(); ++x)
            packed[x * bits / 8] |= row[x] << (8 - bits - x * bits % 8);
    });
    return true;
}

// Writes header, colours and mask in that order. The colours are gathered in a writer of their own
// first, since the header holds their size.
TaskResult WriteBitmap(ByteWriter& out, const LImageBuffer& picture, int bits)
{
    LSilentTaskContext silent;
    ByteWriter colors;
    if (bits == 32)
        VisitRows(silent, picture, RowOrder::BottomUp, [&](std::span<const Argb> row) { WriteBgr(colors, row, 4); });
    else if (!WriteIndexedColors(colors, picture, bits))
        return TaskResult::Failed;

    // The height counts the mask rows too, so a picture of 32 rows is written as 64.
    WriteDibHeader(out, {.width = picture.GetWidth(),
                         .height = 2 * picture.GetHeight(),
                         .bitsPerPixel = bits,
                         .imageSize = static_cast<uint32_t>(colors.Size())});
    out.Bytes(colors.Data());
    // The mask follows at every depth, even 32 bits, and runs bottom up like the colours. A row of
    // 16 pixels takes 2 bytes and is padded to 4.
    return VisitRows(silent, picture, RowOrder::BottomUp, [&](std::span<const Argb> row) {
        const MutableByteSpan mask = out.Claim(DibRowBytes(row.size(), 1));
        for (size_t x = 0; x < row.size(); ++x) {
            if (AlphaOf(row[x]) < kLeastVisibleAlpha)
                SetPackedBit(mask, x);
        }
    });
}

void WriteIcon(ByteWriter& out, std::span<const Entry> entries)
{
    out.U16Le(0);
    out.U16Le(1); // an icon, not a cursor
    out.U16Le(entries.size());
    // Bodies start right behind the directory, at byte 38 for two entries. The loop below must
    // write them in the same order, or the offsets would point at the wrong pictures.
    size_t offset = kIconHeaderSize + kDirectoryEntrySize * entries.size();
    for (const auto& [format, body] : entries) {
        out.U8(format.side); // 256 is stored as 0
        out.U8(format.side);
        // The field is one byte, so 256 colours do not fit; 0 stands for that and for more.
        out.U8(format.bits == 4 ? 16 : 0);
        out.U8(0);
        out.U16Le(1); // planes
        out.U16Le(format.bits);
        out.U32Le(body.Size());
        out.U32Le(offset);
        offset += body.Size();
    }
    for (const Entry& entry : entries)
        out.Bytes(entry.body.Data());
}

} // namespace

TaskResult EncodeIco(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "ICO");
    std::vector<Entry> entries;
    for (const EntryFormat& format : kEntryFormats) {
        if (record.options.icoEntries & format.flag)
            entries.push_back({format});
    }
    if (entries.empty())
        return TaskResult::Failed;

    // One scaled picture per side, shared by its depths: 16x4, 16x8 and 16x32 scale the source
    // once.
    std::map<int, LImageBuffer> pictures;
    const TaskResult result = ForEachRow(task, std::ssize(entries), [&](int index) {
        auto& [format, body] = entries[index];
        // The first use of a side inserts an empty image, which the test below finds invalid and
        // fills.
        LImageBuffer& picture = pictures[format.side];
        if (!picture.IsValid())
            picture = MakePicture(record.source, format.side);
        // The encoders' own progress is kept from the caller, who sees one step per entry and can
        // cancel between entries.
        LSilentTaskContext silent;
        return picture.IsValid() &&
               (format.side == kPngSide ? EncodePng(silent, {picture, {}, body})
                                        : WriteBitmap(body, picture, format.bits)) == TaskResult::Done;
    });
    // The output is touched only once every body is complete, so failing or cancelling leaves it
    // as it was.
    if (result == TaskResult::Done)
        WriteIcon(record.output, entries);
    return result;
}

} // namespace tolvane
