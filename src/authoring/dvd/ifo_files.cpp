/*
 * Builds the IFO of each title set and of the video manager in memory and writes it twice, as IFO
 * and as BUP. A header with fixed offsets is followed by tables that start on new sectors;
 * BeginTable stores where, and EndFile patches in the sizes once the length is known. The VOBs
 * must be finished before, since their VOBU tables supply sizes and addresses. Title sets are
 * built first, because the manager's title table needs their sizes to tell where each one starts.
 */
#include "authoring/dvd/ifo_files.h"

#include "authoring/dvd/ifo_tables.h"
#include "authoring/dvd/program_chain.h"
#include "base/file.h"
#include "base/path.h"
#include "base/product.h"

namespace tolvane::dvd {
namespace {

// Offsets in the header of either kind of file.
constexpr size_t kLastSectorOfSet = 0x0C;
constexpr size_t kLastSectorOfIfo = 0x1C;
constexpr size_t kVersion = 0x20;
// The field here holds the last byte of the header: 2047 in a title set, and in the manager the
// last byte of the first-play chain.
constexpr size_t kHeaderEnd = 0x80;
constexpr size_t kMenuVobSector = 0xC0;
constexpr size_t kMenuCellAddressSector = 0xD8;
constexpr size_t kMenuVobuMapSector = 0xDC;
constexpr size_t kAttributes = 0x100;

// In VIDEO_TS.IFO.
constexpr size_t kVolumeCount = 0x26;
constexpr size_t kTitleSetCount = 0x3E;
constexpr size_t kFirstPlayPointer = 0x84;
constexpr size_t kTitleTableSector = 0xC4;
constexpr size_t kManagerMenusSector = 0xC8;
constexpr size_t kAttributeTableSector = 0xD0;
constexpr size_t kFirstPlayChain = 0x400;

// In the IFO of a title set.
constexpr size_t kTitleVobSector = 0xC4;
constexpr size_t kChapterTableSector = 0xC8;
constexpr size_t kTitleChainsSector = 0xCC;
constexpr size_t kTitleSetMenusSector = 0xD0;
constexpr size_t kTimeMapSector = 0xD4;
constexpr size_t kCellAddressSector = 0xE0;
constexpr size_t kVobuMapSector = 0xE4;

// Moves on to the next sector, and stores its number in the header.
void BeginTable(ByteWriter& out, size_t pointer)
{
    // The pointer counts sectors from the start of the IFO: a table that would begin at byte 5000
    // is moved to 6144 and stored as 3.
    out.Align(kSectorBytes);
    out.PatchU32Be(pointer, out.Position() / kSectorBytes);
}

void BeginFile(ByteWriter& out, std::string_view identifier)
{
    out.Text(identifier);
    out.PadTo(kVersion);
    out.U16Be(0x11);
}

void WriteMenuAddresses(ByteWriter& out, const MenuDomain& menus)
{
    // WriteCellAddressTable reads the last VOBU, so an empty table must not get there. Nothing is
    // then stored in the two pointers.
    if (menus.vobus.empty())
        return;
    BeginTable(out, kMenuCellAddressSector);
    WriteCellAddressTable(out, menus.vobus);
    BeginTable(out, kMenuVobuMapSector);
    WriteVobuAddressMap(out, menus.vobus);
}

// Gives the size of the whole set, with its VOBs and its backup, in sectors.
size_t EndFile(ByteWriter& out, size_t menuSectors, size_t titleSectors)
{
    out.Align(kSectorBytes);
    const size_t ifoSectors = out.Size() / kSectorBytes;
    // The IFO counts twice because its backup closes the set. With 10 sectors of IFO, 100 of menus
    // and 5000 of titles, the set has 5120, its last sector is 5119, the menus start at 10 and the
    // titles at 110.
    const size_t setSectors = 2 * ifoSectors + menuSectors + titleSectors;
    out.PatchU32Be(kLastSectorOfSet, setSectors - 1);
    out.PatchU32Be(kLastSectorOfIfo, ifoSectors - 1);
    out.PatchU32Be(kMenuVobSector, menuSectors > 0 ? ifoSectors : 0);
    // The video manager passes 0 here, and must: its header keeps the address of the title table
    // at the same offset, 0xC4, which this would overwrite.
    if (titleSectors > 0)
        out.PatchU32Be(kTitleVobSector, ifoSectors + menuSectors);
    return setSectors;
}

// Gives the size of the set.
size_t BuildTitleSetIfo(ByteWriter& out, const TitleSetPlan& titleSet, const DvdPictureFormat& format)
{
    BeginFile(out, "DVDVIDEO-VTS");
    out.PadTo(kHeaderEnd);
    out.U32Be(kSectorBytes - 1);
    out.PadTo(kAttributes);
    WriteMenuAttributes(out, titleSet.menus, format);
    WriteTitleAttributes(out, titleSet, format);

    BeginTable(out, kChapterTableSector);
    WriteChapterTable(out, titleSet.GetChapterCount());
    BeginTable(out, kTitleChainsSector);
    WriteTitlePgci(out, titleSet, format);
    if (!titleSet.menus.chains.empty()) {
        BeginTable(out, kTitleSetMenusSector);
        WriteMenuPgciUt(out, titleSet.menus, MenuEntry::Root, format);
    }
    BeginTable(out, kTimeMapSector);
    WriteTimeMap(out, titleSet.vobus);
    WriteMenuAddresses(out, titleSet.menus);
    BeginTable(out, kCellAddressSector);
    WriteCellAddressTable(out, titleSet.vobus);
    BeginTable(out, kVobuMapSector);
    WriteVobuAddressMap(out, titleSet.vobus);
    return EndFile(out, GetEndSector(titleSet.menus.vobus), GetEndSector(titleSet.vobus));
}

void WriteManagerHeader(ByteWriter& out, const DiscPlan& plan)
{
    BeginFile(out, "DVDVIDEO-VMG");
    out.PadTo(kVolumeCount);
    out.U16Be(1);
    out.U16Be(1); // this volume
    out.U8(1);    // and its side
    out.PadTo(kTitleSetCount);
    out.U16Be(plan.titleSets.size());
    out.PaddedText(FormatString("%s %s", kProductName, kProductVersion), 32);
    out.PadTo(kFirstPlayPointer);
    out.U32Be(kFirstPlayChain);
    out.PadTo(kAttributes);
    WriteMenuAttributes(out, plan.menus, plan.format);
    out.PadTo(kFirstPlayChain);
    WritePgc(out, {.commands = plan.firstPlay}, plan.format);
    // Patched afterwards, as the length of the chain is known only once it is written.
    out.PatchU32Be(kHeaderEnd, out.Position() - 1);
}

// Gives the positions of the title sets' start sectors, which depend on the size of this file.
std::vector<size_t> WriteTitleTable(ByteWriter& out, const DiscPlan& plan)
{
    constexpr uint8_t kSequentialWithJumps = 0x3C;
    std::vector<size_t> startFields;
    // Its destructor stores the end of the table, so this object has to go before BeginTable pads
    // the file for the next one.
    const CountedTable titles(out, plan.titleSets.size());
    for (size_t i = 0; i < plan.titleSets.size(); ++i) {
        out.U8(kSequentialWithJumps);
        out.U8(1); // angles
        out.U16Be(uint64_t(plan.titleSets[i].GetChapterCount()));
        out.U16Be(0);  // parental mask
        out.U8(i + 1); // the title set
        out.U8(1);     // and the title within it
        startFields.push_back(out.Position());
        out.U32Be(0);
    }
    return startFields;
}

// A copy of each title set's attributes.
void WriteAttributeTable(ByteWriter& out, const DiscPlan& plan)
{
    // Two four-byte fields, then 0x100 bytes of menu attributes and 0x200 of title attributes.
    constexpr size_t kRecordBytes = 0x308;
    const CountedTable table(out, plan.titleSets.size());
    // Room for one offset per title set, filled in as the records are reached. With three sets,
    // the first record starts at byte 8 + 12 = 20.
    out.Zeros(4 * plan.titleSets.size());
    for (size_t i = 0; i < plan.titleSets.size(); ++i) {
        table.PointHere(CountedTable::kHeaderBytes + 4 * i);
        out.U32Be(kRecordBytes - 1);
        out.U32Be(0); // category
        WriteMenuAttributes(out, plan.titleSets[i].menus, plan.format);
        WriteTitleAttributes(out, plan.titleSets[i], plan.format);
    }
}

void BuildVideoTsIfo(ByteWriter& out, const DiscPlan& plan, const std::vector<size_t>& titleSetSectors)
{
    WriteManagerHeader(out, plan);
    BeginTable(out, kTitleTableSector);
    const std::vector<size_t> startFields = WriteTitleTable(out, plan);
    BeginTable(out, kManagerMenusSector);
    WriteMenuPgciUt(out, plan.menus, MenuEntry::Title, plan.format);
    BeginTable(out, kAttributeTableSector);
    WriteAttributeTable(out, plan);
    WriteMenuAddresses(out, plan.menus);

    // The size of the manager's set is the start sector of the first title set. If it takes 50
    // sectors and the title sets 5120 and 3000, these start at 50 and 5170.
    size_t sector = EndFile(out, GetEndSector(plan.menus.vobus), 0);
    for (size_t i = 0; i < startFields.size(); ++i) {
        out.PatchU32Be(startFields[i], sector);
        sector += titleSetSectors[i];
    }
}

TaskResult WriteWithBackup(LTaskContext& task, const std::string& folder, int titleSet, ByteSpan ifo)
{
    for (const std::string_view extension : {".IFO", ".BUP"}) {
        const std::string name = GetSetFileName(titleSet, extension);
        FileWriter file(PathCombine(folder, name));
        file.Write(ifo);
        if (!file.Close())
            return task.ErrorF("Unable to create output file %s", name);
    }
    return TaskResult::Done;
}

} // namespace

TaskResult WriteNavigationFiles(LTaskContext& task, const DiscPlan& plan, const std::string& folder)
{
    // In the order of plan.titleSets, as BuildVideoTsIfo matches the two by index.
    std::vector<size_t> titleSetSectors;
    for (size_t i = 0; i < plan.titleSets.size(); ++i) {
        ByteWriter ifo;
        titleSetSectors.push_back(BuildTitleSetIfo(ifo, plan.titleSets[i], plan.format));
        if (WriteWithBackup(task, folder, int(i + 1), ifo.Data()) != TaskResult::Done)
            return TaskResult::Failed;
    }
    ByteWriter ifo;
    BuildVideoTsIfo(ifo, plan, titleSetSectors);
    return WriteWithBackup(task, folder, 0, ifo.Data());
}

} // namespace tolvane::dvd
