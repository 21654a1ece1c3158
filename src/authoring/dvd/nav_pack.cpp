/*
 * Reads back what the multiplexer left in a NAV pack, and later rewrites the pack's PCI and DSI.
 * ReadNavPack turns one pack into a VobuEntry. CompleteNavPack can only follow when the table and
 * its cells are known, because the elapsed times and the search pointers depend on the other VOBUs
 * of the cell. Both work with fixed offsets in a pack of kSectorBytes and with big-endian numbers.
 */
#include "authoring/dvd/nav_pack.h"

#include "authoring/dvd/highlight.h"

namespace tolvane::dvd {
namespace {

// Offsets in the pack.
constexpr size_t kSystemHeader = 0x00E;
constexpr size_t kPci = 0x02D;
constexpr size_t kPciTimes = kPci + 0x0C;
constexpr size_t kPciHighlight = kPci + 0x60;
constexpr size_t kDsiPacket = 0x400;
constexpr size_t kDsi = 0x407;
constexpr size_t kDsiAddress = kDsi + 0x04; // behind the pack's clock
constexpr size_t kDsiVobTimes = kDsi + 0x2C;
constexpr size_t kDsiSearch = kDsi + 0xEA;
constexpr size_t kDsiAudioSync = kDsi + 0x192;
constexpr size_t kDsiSubpictureSync = kDsi + 0x1A2;

constexpr uint32_t kSystemHeaderCode = 0x1BB;
constexpr uint32_t kHasVideo = 0x8000'0000;
constexpr uint32_t kOutsideCell = 0x3FFF'FFFF;
constexpr uint16_t kNoAudioInVobu = 0x3FFF;
constexpr uint32_t kSubpictureInThisVobu = 0x7FFF'FFFF;

// How far the search pointers reach, in half seconds.
constexpr std::array kSearchSteps{240, 120, 60, 20, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

uint32_t PointTo(const VobuEntry& from, const VobuEntry& to)
{
    // The distance has no sign; the field it is written to tells whether it leads forwards or
    // backwards.
    return kHasVideo | (std::max(from.sector, to.sector) - std::min(from.sector, to.sector));
}

// To the VOBU that is showing so much later or earlier, but at least to a neighbour.
uint32_t GetSearchPointer(Cell cell, size_t index, int halfSeconds)
{
    const int64_t time = cell[index].startTime + halfSeconds * kTicksPerSecond / 2;
    if (time < cell.front().startTime || time >= cell.back().endTime)
        return kOutsideCell;
    // Finds the first VOBU that ends after the time, which needs the end times in ascending order.
    auto found = size_t(
        std::partition_point(cell.begin(), cell.end(), [&](const VobuEntry& vobu) { return vobu.endTime <= time; }) -
        cell.begin());
    // A VOBU longer than the step finds itself: with VOBUs of one second, half a second after the
    // start is still inside the same one, so the next is taken.
    if (found == index)
        ++found;
    return found < cell.size() ? PointTo(cell[index], cell[found]) : kOutsideCell;
}

// Writes 42 pointers of four bytes, 168 in all, which lead exactly from kDsiSearch to
// kDsiAudioSync. WriteDsi relies on this when it writes the audio field without padding.
void WriteSearchInformation(ByteWriter& out, Cell cell, size_t index)
{
    const uint32_t next = index + 1 < cell.size() ? PointTo(cell[index], cell[index + 1]) : kOutsideCell;
    const uint32_t previous = index > 0 ? PointTo(cell[index], cell[index - 1]) : kOutsideCell;
    out.U32Be(next | kHasVideo); // the next with video
    for (const int step : kSearchSteps)
        out.U32Be(GetSearchPointer(cell, index, step));
    out.U32Be(next);
    out.U32Be(previous);
    for (auto step = kSearchSteps.rbegin(); step != kSearchSteps.rend(); ++step)
        out.U32Be(GetSearchPointer(cell, index, -*step));
    out.U32Be(previous | kHasVideo);
}

uint32_t GetElapsedTime(const NavContext& context, const VobuEntry& vobu)
{
    return EncodeDvdPlaybackTime(vobu.startTime - context.cell.front().startTime, context.format);
}

void WritePci(ByteWriter& out, const NavContext& context, const VobuEntry& vobu)
{
    out.U32Be(vobu.sector);
    out.PadTo(kPciTimes);
    out.U32Be(uint64_t(vobu.startTime));
    out.U32Be(uint64_t(vobu.endTime));
    // Compared by address, so the cell has to view the entries of the VOB itself; a copied entry
    // would never match.
    out.U32Be(&vobu == &context.vob.back() ? uint64_t(vobu.endTime) : 0); // when the sequence ends
    out.U32Be(GetElapsedTime(context, vobu));
    out.PadTo(kPciHighlight);
    if (context.menu)
        WriteHighlightInformation(out, *context.menu, vobu.startTime, context.format);
    out.PadTo(kDsiPacket);
}

void WriteDsi(ByteWriter& out, const NavContext& context, size_t index)
{
    const VobuEntry& vobu = context.cell[index];
    out.U32Be(vobu.sector);
    out.U32Be(vobu.length - 1);
    for (const uint32_t end : vobu.referenceEnds)
        out.U32Be(end);
    out.U16Be(uint64_t(vobu.vobId));
    out.U8(0);
    out.U8(uint64_t(vobu.cellId));
    out.U32Be(GetElapsedTime(context, vobu));

    out.PadTo(kDsiVobTimes);
    out.U32Be(uint64_t(context.vob.front().startTime));
    out.U32Be(uint64_t(context.vob.back().endTime));

    out.PadTo(kDsiSearch);
    WriteSearchInformation(out, context.cell, index);

    if (context.hasAudio)
        out.U16Be(vobu.firstAudioPack > 0 ? uint64_t(vobu.firstAudioPack) : kNoAudioInVobu);
    out.PadTo(kDsiSubpictureSync);
    if (context.menu && !context.menu->buttonCommands.empty()) {
        out.U32Be(kSubpictureInThisVobu);
        out.U32Be(HasLetterboxHighlight(*context.menu->page, context.format) ? kSubpictureInThisVobu : 0);
    }
    out.PadTo(kSectorBytes);
}

} // namespace

std::optional<VobuEntry> ReadNavPack(ByteSpan pack)
{
    ByteReader in(pack);
    in.Seek(kSystemHeader);
    if (in.U32Be() != kSystemHeaderCode)
        return std::nullopt;

    VobuEntry vobu;
    in.Seek(kPciTimes);
    vobu.startTime = in.U32Be();
    vobu.endTime = in.U32Be();
    in.Seek(kDsiAddress);
    vobu.sector = in.U32Be();
    vobu.length = in.U32Be() + 1;
    for (uint32_t& end : vobu.referenceEnds)
        end = in.U32Be();
    in.Seek(kDsiAudioSync);
    // Zero means no audio here. CompleteNavPack replaces that zero by kNoAudioInVobu, so the table
    // has to be read before the packs are completed.
    vobu.firstAudioPack = in.U16Be();
    vobu.vobId = 1;
    // ScanVobNavPacks moves on by this length, so a length of zero must not get through or it
    // would stay at the same pack.
    return in.Ok() && vobu.length > 0 ? std::optional(vobu) : std::nullopt;
}

void CompleteNavPack(MutableByteSpan pack, const NavContext& context, size_t index)
{
    // Starts from the present bytes, since the headers in front of the PCI and everything from
    // kDsiPacket up to kDsiAddress are not written again.
    ByteWriter out(LByteBuffer(pack.begin(), pack.begin() + kSectorBytes));
    out.Seek(kPci);
    WritePci(out, context, context.cell[index]);
    out.Seek(kDsiAddress);
    WriteDsi(out, context, index);
    std::copy_n(out.Data().begin(), kSectorBytes, pack.begin());
}

} // namespace tolvane::dvd
