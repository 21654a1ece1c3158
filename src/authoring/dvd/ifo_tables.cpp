/*
 * Writes the tables inside an IFO file from the VOBUs, cells and commands of the plan. Most open
 * with a CountedTable, which writes the count at once, turns positions into offsets from its own
 * start, and patches in the last byte when it is destroyed. Tables can therefore be nested, each
 * with offsets of its own. WriteTimeMap and WriteCellAddressTable need at least one VOBU.
 */
#include "authoring/dvd/ifo_tables.h"

#include "authoring/dvd/highlight.h"
#include "authoring/dvd/program_chain.h"

namespace tolvane::dvd {
namespace {

constexpr size_t kSearchPointerBytes = 8;
constexpr uint8_t kEntryChain = 0x80;
constexpr int kMaxSubpictureStreams = 32;

constexpr size_t kSubpictureCountOffset = 0x54;
constexpr size_t kMenuAttributeBytes = 0x100;
constexpr size_t kTitleAttributeBytes = 0x200;

int CountSubpictureStreams(const TitleSetPlan& titleSet)
{
    // Used for the chain as well as the attributes, so that both state the same number of streams.
    return std::min(titleSet.subtitleCount, kMaxSubpictureStreams);
}

// A table of chains, of which one is entered under that id.
void WriteChainTable(ByteWriter& out, const std::vector<DvdPgcData>& chains, int entryChain, uint8_t entryId,
                     const DvdPictureFormat& format)
{
    const CountedTable table(out, chains.size());
    for (int number = 1; number <= int(chains.size()); ++number) {
        // Numbers start at 1, so an entryChain of 0 marks none. The entry to root menus gets 0x83,
        // that to title menus 0x82.
        out.U8(number == entryChain ? kEntryChain | entryId : 0);
        out.Zeros(kSearchPointerBytes - 1);
    }
    for (size_t i = 0; i < chains.size(); ++i) {
        // The address is the second half of the chain's eight-byte search pointer: for the third
        // chain, it is at byte 8 + 16 + 4 = 28.
        table.PointHere(CountedTable::kHeaderBytes + i * kSearchPointerBytes + 4);
        WritePgc(out, chains[i], format);
    }
}

// What a player may not do to show 16:9 on a 4:3 screen.
constexpr uint16_t kNoPanScan = 0x0200;
constexpr uint16_t kNoLetterbox = 0x0100;

uint16_t EncodeDvdVideoAttributes(const DvdPictureFormat& format)
{
    constexpr uint16_t kMpeg2 = 0x4000;
    constexpr uint16_t kPal = 0x1000;
    constexpr uint16_t kWideScreen = 0x0C00;
    // PAL in 16:9 gives 0x5C00, and NTSC in 4:3 gives 0x4300.
    return kMpeg2 | (format.pal ? kPal : 0) | (format.wideScreen ? kWideScreen : kNoPanScan | kNoLetterbox);
}

void WriteAttributes(ByteWriter& out, uint16_t video, bool hasAudio, int subpictureCount, size_t size)
{
    constexpr uint16_t kAc3Stereo48kHz = 0x00C1;
    // Offsets count from the start of the block, since it is written at different positions in a
    // title set's header and in the manager's copy.
    const size_t start = out.Position();
    out.U16Be(video);
    out.U16Be(hasAudio ? 1 : 0);
    out.U16Be(hasAudio ? kAc3Stereo48kHz : 0);
    out.PadTo(start + kSubpictureCountOffset);
    out.U16Be(uint64_t(subpictureCount));
    out.PadTo(start + size);
}

} // namespace

CountedTable::CountedTable(ByteWriter& out, size_t count) : m_out(out), m_start(out.Position())
{
    out.U16Be(count);
    out.PadTo(m_start + kHeaderBytes);
}

CountedTable::~CountedTable()
{
    m_out.PatchU32Be(m_start + 4, Offset() - 1);
}

void WriteMenuPgciUt(ByteWriter& out, const MenuDomain& menus, MenuEntry entry, const DvdPictureFormat& format)
{
    const std::vector<Cell> stills = BuildCellsFromVobus(menus.vobus);
    std::vector<DvdPgcData> chains;
    for (size_t i = 0; i < menus.chains.size(); ++i) {
        const MenuChain& chain = menus.chains[i];
        // The VOBUs were made one for each page in the order of the chains, and chains with pages
        // come first, so a still has the index of its chain. The chains behind them get no cell.
        chains.push_back({.commands = chain.commands,
                          .cells = i < stills.size() ? std::vector{stills[i]} : std::vector<Cell>(),
                          .isStill = true,
                          .subpictureCount = chain.buttonCommands.empty() ? 0 : 1,
                          .hasLetterboxSubpicture = chain.page && HasLetterboxHighlight(*chain.page, format)});
    }

    const CountedTable units(out, 1);
    out.Text("en");
    out.U8(0);
    out.U8(0x80); // the entry menu exists
    // The chain table starts right behind this single search pointer, at byte 16, and its own
    // offsets count from there.
    out.U32Be(CountedTable::kHeaderBytes + kSearchPointerBytes);
    WriteChainTable(out, chains, menus.entryChain, uint8_t(entry), format);
}

void WriteTitlePgci(ByteWriter& out, const TitleSetPlan& titleSet, const DvdPictureFormat& format)
{
    const DvdPgcData chain{.commands = titleSet.commands,
                           .cells = BuildCellsFromVobus(titleSet.vobus),
                           .hasAudio = titleSet.hasAudio,
                           .subpictureCount = CountSubpictureStreams(titleSet)};
    WriteChainTable(out, {chain}, 1, 1, format);
}

void WriteChapterTable(ByteWriter& out, int chapterCount)
{
    const CountedTable titles(out, 1);
    out.U32Be(titles.Offset() + 4);
    for (int program = 1; program <= chapterCount; ++program) {
        out.U16Be(1); // the chain
        out.U16Be(uint64_t(program));
    }
}

void WriteTimeMap(ByteWriter& out, const VobuTable& vobus)
{
    constexpr int64_t kMaxEntries = 2048;
    constexpr uint32_t kDiscontinuity = 0x8000'0000;
    const int64_t start = vobus.front().startTime;
    const int64_t lastStart = vobus.back().startTime - start;
    // The smallest whole number of seconds that keeps the map within 2048 entries. If the last
    // VOBU starts at 7200 s, this is 7200 / 2049 + 1 = 4, which makes 1800 entries.
    const int64_t unitSeconds = lastStart / kTicksPerSecond / (kMaxEntries + 1) + 1;
    const int64_t unit = unitSeconds * kTicksPerSecond;

    const CountedTable maps(out, 1);
    out.U32Be(maps.Offset() + 4);
    out.U8(uint64_t(unitSeconds));
    out.U8(0);
    out.U16Be(uint64_t(lastStart / unit));
    auto vobu = vobus.begin();
    for (int64_t time = unit; time <= lastStart; time += unit) {
        // Stops at the first VOBU that starts at or after the time. It cannot run off the end, as
        // the time never exceeds the start of the last VOBU.
        while (vobu->startTime - start < time)
            ++vobu;
        out.U32Be(vobu->sector | (vobu + 1 == vobus.end() ? kDiscontinuity : 0));
    }
}

void WriteCellAddressTable(ByteWriter& out, const VobuTable& vobus)
{
    // The count is of VOBs, not of cells, so their ids have to run from 1 without gaps.
    const CountedTable vobs(out, size_t(vobus.back().vobId));
    for (const Cell cell : BuildCellsFromVobus(vobus)) {
        out.U16Be(uint64_t(cell.front().vobId));
        out.U8(uint64_t(cell.front().cellId));
        out.U8(0);
        out.U32Be(cell.front().sector);
        out.U32Be(GetEndSector(cell) - 1);
    }
}

void WriteVobuAddressMap(ByteWriter& out, const VobuTable& vobus)
{
    // Four bytes for this field and four for each VOBU: with two VOBUs the table has 12 bytes, and
    // the last is 11.
    out.U32Be(4 * vobus.size() + 3); // the last byte
    for (const VobuEntry& vobu : vobus)
        out.U32Be(vobu.sector);
}

void WriteMenuAttributes(ByteWriter& out, const MenuDomain& menus, const DvdPictureFormat& format)
{
    // Cutting off the sides would cut off buttons.
    WriteAttributes(out, EncodeDvdVideoAttributes(format) | kNoPanScan, false, menus.vobus.empty() ? 0 : 1,
                    kMenuAttributeBytes);
}

void WriteTitleAttributes(ByteWriter& out, const TitleSetPlan& titleSet, const DvdPictureFormat& format)
{
    WriteAttributes(out, EncodeDvdVideoAttributes(format), titleSet.hasAudio, CountSubpictureStreams(titleSet),
                    kTitleAttributeBytes);
}

} // namespace tolvane::dvd
