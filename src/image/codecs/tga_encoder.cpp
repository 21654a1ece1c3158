// Writes the smallest of a colour-mapped, a true-colour and a grey file, run-length coded where that helps.
#include "image/codecs/image_codec.h"
#include "image/codecs/tga_header.h"

namespace tolvane {
namespace {

using namespace tga;

constexpr size_t kMostMapEntries = 256;
constexpr size_t kShortestRun = 3;
constexpr double kPassShare = 1.0 / 3; // of the progress

struct ColorCensus {
    bool isGrey = true;
    bool hasAlpha = false;
    std::vector<Argb> colors; // sorted; no longer kept up once they are too many for a map

    bool FitsMap() const { return colors.size() <= kMostMapEntries; }
    size_t ColorBytes() const { return hasAlpha ? 4 : 3; }
    auto Find(Argb color) const { return std::lower_bound(colors.begin(), colors.end(), color); }

    void Add(Argb color)
    {
        isGrey = isGrey && RedOf(color) == GreenOf(color) && RedOf(color) == BlueOf(color);
        hasAlpha = hasAlpha || AlphaOf(color) != 255;
        if (!FitsMap())
            return;
        if (const auto place = Find(color); place == colors.end() || *place != color)
            colors.insert(place, color);
    }
};

struct Layout {
    Kind kind;
    size_t pixelBytes;
    size_t plainSize; // with the map
};

Layout ChooseLayout(const ColorCensus& census, size_t pixels)
{
    Layout best{Kind::TrueColor, census.ColorBytes(), pixels * census.ColorBytes()};
    const size_t mappedSize = pixels + census.colors.size() * census.ColorBytes();
    if (census.FitsMap() && mappedSize <= best.plainSize)
        best = {Kind::ColorMapped, 1, mappedSize};
    const size_t greyBytes = census.hasAlpha ? 2 : 1;
    if (census.isGrey && pixels * greyBytes < best.plainSize)
        best = {Kind::Grey, greyBytes, pixels * greyBytes};
    return best;
}

void WritePixels(ByteWriter& out, std::span<const Argb> colors, const Layout& layout, const ColorCensus& census)
{
    if (layout.kind == Kind::TrueColor)
        return WriteBgr(out, colors, layout.pixelBytes);
    for (const Argb color : colors) {
        out.U8(layout.kind == Kind::Grey ? RedOf(color) : census.Find(color) - census.colors.begin());
        if (layout.pixelBytes == 2)
            out.U8(AlphaOf(color));
    }
}

struct Packet {
    bool isRun;
    size_t count;
};

Packet FindTgaPacket(std::span<const Argb> chunk)
{
    for (size_t at = 0; at + kShortestRun <= chunk.size(); ++at) {
        if (chunk[at] != chunk[at + 1] || chunk[at] != chunk[at + 2])
            continue;
        if (at > 0)
            return {false, at};
        const auto end = std::find_if(chunk.begin(), chunk.end(), [&](Argb color) { return color != chunk[0]; });
        return {true, static_cast<size_t>(end - chunk.begin())};
    }
    return {false, chunk.size()};
}

void WritePackets(ByteWriter& out, std::span<const Argb> row, const Layout& layout, const ColorCensus& census)
{
    while (!row.empty()) {
        const Packet packet = FindTgaPacket(row.first(std::min(row.size(), kLongestPacket)));
        out.U8((packet.isRun ? kRunPacket : 0) | (packet.count - 1));
        WritePixels(out, row.first(packet.isRun ? 1 : packet.count), layout, census);
        row = row.subspan(packet.count);
    }
}

void WriteHeaderAndMap(ByteWriter& out, LSize size, const Layout& layout, const ColorCensus& census, bool isRunLength)
{
    const bool isMapped = layout.kind == Kind::ColorMapped;
    TgaHeader header;
    header.mapType = isMapped;
    header.imageType = static_cast<uint8_t>(layout.kind) | (isRunLength ? TgaHeader::kRunLengthFlag : 0);
    header.mapLength = isMapped ? census.colors.size() : 0;
    header.mapEntryBits = isMapped ? 8 * census.ColorBytes() : 0;
    header.width = size.width;
    header.height = size.height;
    header.pixelBits = 8 * layout.pixelBytes;
    header.descriptor = TgaHeader::kTopDownFlag | (census.hasAlpha ? 8 : 0);
    header.Write(out);
    if (isMapped)
        WriteBgr(out, census.colors, census.ColorBytes());
}

} // namespace

TaskResult EncodeTga(LTaskContext& task, const ImageEncodeRecord& record)
{
    ShowEncoding(task, "TGA");
    const LSize size = record.source.GetSize();
    if (std::max(size.width, size.height) > UINT16_MAX)
        return TaskResult::Failed;
    const auto runPass = [&](int pass, const std::function<void(std::span<const Argb>)>& visit) {
        LSubTaskContext step(task, pass * kPassShare, kPassShare);
        return VisitRows(step, record.source, RowOrder::TopDown, visit) == TaskResult::Done;
    };

    ColorCensus census;
    const auto count = [&](std::span<const Argb> row) {
        for (const Argb color : row)
            census.Add(color);
    };
    if (!runPass(0, count))
        return TaskResult::Cancelled;
    const Layout layout = ChooseLayout(census, size_t(size.width) * size.height);

    ByteWriter packets;
    if (!runPass(1, [&](std::span<const Argb> row) { WritePackets(packets, row, layout, census); }))
        return TaskResult::Cancelled;
    const bool isRunLength = packets.Size() < layout.plainSize;

    WriteHeaderAndMap(record.output, size, layout, census, isRunLength);
    if (isRunLength)
        record.output.Bytes(packets.Data());
    else if (!runPass(2, [&](std::span<const Argb> row) { WritePixels(record.output, row, layout, census); }))
        return TaskResult::Cancelled;
    return TaskResult::Done;
}

} // namespace tolvane
