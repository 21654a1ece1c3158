// Writes an RGB document with alpha: the picture as its one layer, and again as the merged picture.
#include "base/encoding.h"
#include "image/codecs/image_codec.h"

#include <array>

namespace tolvane {
namespace {

constexpr std::string_view kLayerName = "Layer 0";
constexpr int kLongestSide = 30000;
constexpr size_t kLongestPacket = 128;
constexpr size_t kWidestAlwaysRaw = 4;

// One plane of the picture, kept both raw and packed until WriteChannels can compare the sizes.
// `id` goes into the layer's record, where -1 marks alpha.
struct Channel {
    int id;
    int (*sampleOf)(Argb);
    ByteWriter raw;
    ByteWriter packedRowLengths;
    ByteWriter packed;
};

// Writes a row as runs and literals of at most 128 bytes. Each pass takes at least one byte, so
// the loop ends, and an empty row writes nothing.
void PackBits(ByteWriter& out, ByteSpan row)
{
    while (!row.empty()) {
        const size_t limit = std::min(row.size(), kLongestPacket);
        size_t count = 1;
        while (count < limit && row[count] == row[0])
            ++count;
        if (count > 1) {
            // The low byte of a negative number: a run of 3 is written as -2, or 0xFE. The longest
            // run gives -127, so the code -128, which stands for no data, does not arise.
            out.U8(1 - count);
            out.U8(row[0]);
        } else {
            // A literal gives way to three equal bytes but not to two, since a pair would save
            // nothing and might cost another header. A, B, B, C goes out as one literal of 5
            // bytes; split around the pair it would take 6.
            const auto startsRun = [&](size_t at) {
                return at + 2 < row.size() && row[at] == row[at + 1] && row[at] == row[at + 2];
            };
            while (count < limit && !startsRun(count))
                ++count;
            out.U8(count - 1);
            out.Bytes(row.first(count));
        }
        row = row.subspan(count);
    }
}

void AddRow(Channel& channel, std::span<const Argb> colors)
{
    // The span points into `raw`. PackBits writes to another writer, so growth there cannot move
    // these samples.
    const MutableByteSpan samples = channel.raw.Claim(colors.size());
    std::transform(colors.begin(), colors.end(), samples.begin(), channel.sampleOf);
    const size_t start = channel.packed.Size();
    PackBits(channel.packed, samples);
    // Rows are packed one by one, so no packet crosses a row's end. Even 30000 samples without a
    // repeat take 30000 bytes and 235 headers, which fits 16 bits.
    channel.packedRowLengths.U16Be(channel.packed.Size() - start);
}

// A compression code and the channels, packed if that is shorter.
void WriteChannels(ByteWriter& out, std::span<const Channel> channels, size_t width)
{
    // The choice covers all the channels passed in. The layer passes them singly, so each gets its
    // own code; the merged picture passes four that share one.
    size_t rawSize = 0;
    size_t packedSize = 0;
    for (const Channel& channel : channels) {
        rawSize += channel.raw.Size();
        packedSize += channel.packedRowLengths.Size() + channel.packed.Size();
    }
    const bool pack = width > kWidestAlwaysRaw && packedSize < rawSize;
    out.U16Be(pack);
    // The row lengths of all the channels come before the first packed byte, hence two loops.
    for (const Channel& channel : channels)
        out.Bytes(pack ? channel.packedRowLengths.Data() : ByteSpan{});
    for (const Channel& channel : channels)
        out.Bytes(pack ? channel.packed.Data() : channel.raw.Data());
}

// Writes a 32-bit length and what `write` adds after it.
template <typename Write>
void WriteSection(ByteWriter& out, Write write)
{
    const size_t lengthAt = out.Position();
    out.U32Be(0);
    write();
    // The length leaves out its own four bytes: a section at 10 that ends at 34 is 20 long.
    // Sections may nest, since each call keeps its own position.
    out.PatchU32Be(lengthAt, out.Position() - lengthAt - 4);
}

void WriteLayerExtras(ByteWriter& out)
{
    out.U32Be(0); // mask
    out.U32Be(0); // blending ranges
    out.U8(kLayerName.size());
    out.Text(kLayerName);
    // Pads the length byte and the name to a multiple of four. Seven letters and the length byte
    // make 8, so nothing is added here.
    out.Zeros(3 - kLayerName.size() % 4);
    out.Text("8BIMluni");
    WriteSection(out, [&] {
        const std::u16string name = Utf8ToUtf16(kLayerName);
        out.U32Be(name.size());
        for (const char16_t unit : name)
            out.U16Be(unit);
    });
    out.Text("8BIMlclr");
    WriteSection(out, [&] { out.Zeros(8); });
}

void WriteLayerInfo(ByteWriter& out, std::span<const Channel> channels, LSize size)
{
    out.U16Be(1); // layers
    out.U32Be(0); // top
    out.U32Be(0); // left
    out.U32Be(size.height);
    out.U32Be(size.width);
    out.U16Be(channels.size());
    // The records of all the channels, with their lengths, precede the pixel data, so the data is
    // gathered apart and added at the end.
    ByteWriter pixels;
    for (const Channel& channel : channels) {
        const size_t start = pixels.Size();
        WriteChannels(pixels, {&channel, 1}, size.width);
        out.U16Be(channel.id);
        // Includes the two bytes of the compression code: a raw channel of 100 by 100 counts
        // 10002.
        out.U32Be(pixels.Size() - start);
    }
    out.Text("8BIMnorm");
    out.U8(255);  // opacity
    out.Zeros(3); // clipping, flags, filler
    WriteSection(out, [&] { WriteLayerExtras(out); });
    out.Bytes(pixels.Data());
}

} // namespace

TaskResult EncodePsd(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "PSD");
    const LSize size = record.source.GetSize();
    if (std::max(size.width, size.height) > kLongestSide || record.source.GetPixelFormat() == ImagePixelFormat::Rgb555)
        return TaskResult::Failed;

    std::array<Channel, 4> channels{{{0, RedOf}, {1, GreenOf}, {2, BlueOf}, {-1, AlphaOf}}};
    // Gathers the whole picture before any output, since the packed sizes decide what is written.
    // If this stops early, the output is still untouched.
    const TaskResult result = VisitRows(task, record.source, RowOrder::TopDown, [&](std::span<const Argb> row) {
        for (Channel& channel : channels)
            AddRow(channel, row);
    });
    if (result != TaskResult::Done)
        return result;

    ByteWriter& out = record.output;
    out.Text("8BPS");
    out.U16Be(1); // version
    out.Zeros(6);
    out.U16Be(channels.size());
    out.U32Be(size.height);
    out.U32Be(size.width);
    out.U16Be(8); // bits a channel
    out.U16Be(3); // RGB
    out.U32Be(0); // colour mode data
    out.U32Be(0); // image resources
    // The outer length covers layers and masks, the inner one the layer information alone, so the
    // outer is 4 larger.
    WriteSection(out, [&] { WriteSection(out, [&] { WriteLayerInfo(out, channels, size); }); });
    WriteChannels(out, channels, size.width);
    return TaskResult::Done;
}

} // namespace tolvane
