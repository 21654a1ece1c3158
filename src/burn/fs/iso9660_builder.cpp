#include "burn/fs/iso9660_builder.h"

#include "base/product.h"
#include "burn/fs/iso9660.h"

#include <algorithm>
#include <numeric>

namespace tolvane {
namespace {

constexpr std::string_view kSelf{"\0", 1};
constexpr std::string_view kParent = "\1";
constexpr std::string_view kJolietEscapeSequence = "%/E"; // UCS-2 level 3

constexpr uint8_t kDirectoryFlag = 0x02;
constexpr uint8_t kMoreExtentsFlag = 0x80;

constexpr uint64_t kLargestDataLength = 0xFFFFFFFF;
constexpr uint64_t kFullExtentSize = kLargestDataLength / kSectorSize * kSectorSize;
constexpr uint32_t kLargestParentNumber = 0xFFFF;

// 6.8.2.1: the root is the first level of eight. A deeper folder moves to the third, into a folder at the top.
constexpr uint8_t kDeepestLevel = 8;
constexpr uint8_t kMovedLevel = 3;
constexpr std::string_view kMovedFoldersName = "DEEP_FOLDERS";
constexpr uint32_t kMovedFoldersEntry = UINT32_MAX; // stands in for it where others have their place in the tree

// What names are made from, for folders that are not listed together in the tree.
ImageEntry NameOf(std::string_view name, bool isDirectory)
{
    return {.name = std::string(name), .isDirectory = isDirectory};
}

// A record's year is one byte that counts from 1900.
constexpr int kFirstYear = 1900;
constexpr LDateTime kEarliestTime = -2'208'988'800;
constexpr LDateTime kLatestTime = 5'869'583'999;

struct Extent {
    uint32_t firstSector;
    uint64_t size;
    uint8_t flags;
};

// A file of 4 GiB or more takes several extents, each with a record of its own (interchange level 3).
uint64_t ExtentCount(uint64_t size)
{
    return size <= kLargestDataLength ? 1 : (size + kFullExtentSize - 1) / kFullExtentSize;
}

size_t RecordLength(std::string_view identifier)
{
    return 33 + (identifier.size() | 1);
}

// 6.8.1.1: a record ends in the sector in which it begins.
uint64_t RecordPosition(uint64_t position, size_t length)
{
    return position % kSectorSize + length > kSectorSize ? SectorsFor(position) * kSectorSize : position;
}

// 9.1.5
void WriteRecordTime(ByteWriter& out, LDateTime time)
{
    const CalendarTime utc = ToUtcTime(std::clamp(time, kEarliestTime, kLatestTime));
    for (const int field : {utc.year - kFirstYear, utc.month, utc.day, utc.hour, utc.minute, utc.second})
        out.U8(field);
    out.U8(0); // offset from UTC
}

// 8.4.26.1. All zeros say that there is no such time.
void WriteVolumeTime(ByteWriter& out, std::optional<LDateTime> time)
{
    const CalendarTime utc = time ? ToUtcTime(*time) : CalendarTime{.year = 0, .month = 0, .day = 0};
    const std::string digits =
        FormatString("%04d%02d%02d%02d%02d%02d", utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
    out.PaddedText(digits, 16, '0');
    out.U8(0); // offset from UTC
}

// 9.1
void WriteDirectoryRecord(ByteWriter& out, std::string_view identifier, const Extent& extent, LDateTime time)
{
    const size_t length = RecordLength(identifier);
    out.PadTo(RecordPosition(out.Position(), length));
    out.U8(length);
    out.U8(0); // no extended attributes
    out.U32Both(extent.firstSector);
    out.U32Both(extent.size);
    WriteRecordTime(out, time);
    out.U8(extent.flags);
    out.Zeros(2);   // not interleaved
    out.U16Both(1); // volume sequence number
    out.U8(identifier.size());
    out.Text(identifier);
    out.Align(2);
}

} // namespace

Iso9660Builder::Iso9660Builder(const ImageTree& tree, NameRules rules, uint32_t descriptorSector)
    : m_tree(tree), m_rules(rules), m_descriptorSector(descriptorSector)
{
    if (m_rules == NameRules::Iso9660)
        FindFoldersToMove();
    m_directories.push_back({.identifier = std::string(kSelf)});
    for (uint32_t i = 0; i < m_directories.size(); ++i)
        ListDirectory(i);
}

// A moved folder's own subfolders count their levels from its new place, and may have to move in their turn. The
// tree lists parents before their children.
void Iso9660Builder::FindFoldersToMove()
{
    std::vector<uint8_t> levels(m_tree.size(), 1);
    m_isMoved.assign(m_tree.size(), false);
    for (uint32_t entry = 1; entry < m_tree.size(); ++entry) {
        if (!m_tree[entry].isDirectory)
            continue;
        levels[entry] = uint8_t(levels[m_tree[entry].parent] + 1);
        if (levels[entry] > kDeepestLevel) {
            levels[entry] = kMovedLevel;
            m_isMoved[entry] = true;
            m_movedFolders.push_back(entry);
        }
    }
}

void Iso9660Builder::ListDirectory(uint32_t index)
{
    const Directory& directory = m_directories[index];
    const ImageEntry& folder = m_tree[directory.entry];
    std::vector<Record> records = {{std::string(kSelf), directory.entry, index},
                                   {std::string(kParent), m_directories[directory.parent].entry, directory.parent}};

    // A moved folder is listed only in the folder of moved folders, which the root lists last so that the user's
    // folders keep their names.
    std::vector<uint32_t> entries;
    if (directory.holdsMovedFolders) {
        entries = m_movedFolders;
    } else {
        for (uint32_t entry = folder.firstChild; entry < folder.firstChild + folder.childCount; ++entry) {
            if (m_isMoved.empty() || !m_isMoved[entry])
                entries.push_back(entry);
        }
        if (index == 0 && !m_movedFolders.empty())
            entries.push_back(kMovedFoldersEntry);
    }
    AddRecords(index, entries, records);
    m_directories[index].records = std::move(records);
}

// Sorts the records (9.3) and appends the subdirectories in that order, which is the order of the path table (6.9.1).
void Iso9660Builder::AddRecords(uint32_t index, std::span<const uint32_t> entries, std::vector<Record>& records)
{
    std::vector<ImageEntry> children;
    children.reserve(entries.size());
    for (const uint32_t entry : entries)
        children.push_back(entry == kMovedFoldersEntry ? NameOf(kMovedFoldersName, true)
                                                       : NameOf(m_tree[entry].name, m_tree[entry].isDirectory));
    std::vector<std::u16string> names = MakeDiscNames(children, m_rules);
    std::vector<uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });

    records.reserve(records.size() + names.size());
    for (const uint32_t child : order) {
        const uint32_t entry = entries[child];
        const bool isMovedFolders = entry == kMovedFoldersEntry;
        std::u16string& name = names[child];
        if (m_rules == NameRules::Iso9660 && !children[child].isDirectory) // 7.5.1: both separators and a version
            name += name.find(u'.') == std::u16string::npos ? u".;1" : u";1";
        Record record{Encode(name), isMovedFolders ? 0 : entry};
        if (children[child].isDirectory) {
            record.directory = uint32_t(m_directories.size());
            m_directories.push_back({.identifier = record.identifier,
                                     .entry = record.entry,
                                     .parent = index,
                                     .holdsMovedFolders = isMovedFolders});
        }
        records.push_back(std::move(record));
    }
}

std::string Iso9660Builder::Encode(std::u16string_view text) const
{
    return PackUnits(text, m_rules == NameRules::Joliet);
}

uint64_t Iso9660Builder::MeasureDirectory(const Directory& directory) const
{
    uint64_t size = 0;
    for (const Record& record : directory.records) {
        const size_t length = RecordLength(record.identifier);
        for (uint64_t i = ExtentCount(m_tree[record.entry].source.Size()); i > 0; --i)
            size = RecordPosition(size, length) + length;
    }
    return SectorsFor(size) * kSectorSize;
}

BurnErrorCode Iso9660Builder::Allocate(SectorAllocator& sectors)
{
    if (m_directories.back().parent + 1 > kLargestParentNumber)
        return {BurnError::ImageTooLarge, "Too many folders for ISO 9660"};

    m_pathTableSize = uint32_t(MakePathTable(std::endian::little).size());
    m_littleEndianTableSector = sectors.Take(SectorsFor(m_pathTableSize));
    m_bigEndianTableSector = sectors.Take(SectorsFor(m_pathTableSize));
    for (Directory& directory : m_directories) {
        directory.size = uint32_t(MeasureDirectory(directory));
        directory.firstSector = sectors.Take(SectorsFor(directory.size));
    }
    return {};
}

void Iso9660Builder::Write(SectorMap& map, uint32_t volumeSectors, LDateTime creationTime) const
{
    map.Put(m_descriptorSector, MakeDescriptor(volumeSectors, creationTime));
    map.Put(m_littleEndianTableSector, MakePathTable(std::endian::little));
    map.Put(m_bigEndianTableSector, MakePathTable(std::endian::big));

    ByteWriter out;
    for (const Directory& directory : m_directories) {
        out.Clear();
        for (const Record& record : directory.records)
            WriteRecords(out, record);
        map.Put(directory.firstSector, out.Data());
    }
}

void Iso9660Builder::WriteRecords(ByteWriter& out, const Record& record) const
{
    const ImageEntry& entry = m_tree[record.entry];
    if (entry.isDirectory) {
        const Directory& directory = m_directories[record.directory];
        WriteDirectoryRecord(out, record.identifier, {directory.firstSector, directory.size, kDirectoryFlag},
                             entry.time);
        return;
    }

    Extent rest{entry.firstSector, entry.source.Size(), 0};
    for (uint64_t i = ExtentCount(rest.size); i > 1; --i) {
        WriteDirectoryRecord(out, record.identifier, {rest.firstSector, kFullExtentSize, kMoreExtentsFlag}, entry.time);
        rest.firstSector += kFullExtentSize / kSectorSize;
        rest.size -= kFullExtentSize;
    }
    WriteDirectoryRecord(out, record.identifier, rest, entry.time);
}

// 9.4
LByteBuffer Iso9660Builder::MakePathTable(std::endian order) const
{
    const auto number = order == std::endian::little ? &ByteWriter::LittleEndian : &ByteWriter::BigEndian;
    ByteWriter out;
    for (const Directory& directory : m_directories) {
        out.U8(directory.identifier.size());
        out.U8(0); // no extended attributes
        (out.*number)(directory.firstSector, 4);
        (out.*number)(directory.parent + 1, 2);
        out.Text(directory.identifier);
        out.Align(2);
    }
    return out.Take();
}

// 8.4 and 8.5
LByteBuffer Iso9660Builder::MakeDescriptor(uint32_t volumeSectors, LDateTime creationTime) const
{
    using enum iso9660::DescriptorType;
    const bool joliet = m_rules == NameRules::Joliet;
    ByteWriter out = iso9660::BeginDescriptor(joliet ? Supplementary : Primary);
    out.U8(0);                   // flags
    WriteTextField(out, {}, 32); // system
    WriteTextField(out, m_tree.front().name, iso9660::kVolumeIdentifierSize);
    out.Zeros(8);
    out.U32Both(volumeSectors);
    out.PaddedText(joliet ? kJolietEscapeSequence : "", 32);
    out.U16Both(1); // volume set size
    out.U16Both(1); // volume sequence number
    out.U16Both(kSectorSize);
    out.U32Both(m_pathTableSize);
    out.U32Le(m_littleEndianTableSector);
    out.U32Le(0); // no second copy
    out.U32Be(m_bigEndianTableSector);
    out.U32Be(0);
    WriteRecords(out, m_directories.front().records.front());
    for (const std::string_view text : {{}, {}, {}, kProductName}) // volume set, publisher, preparer, application
        WriteTextField(out, text, 128);
    for (int i = 0; i < 3; ++i) // copyright, abstract and bibliographic files
        WriteTextField(out, {}, 37);
    WriteVolumeTime(out, creationTime);
    WriteVolumeTime(out, creationTime); // modification
    WriteVolumeTime(out, std::nullopt); // expiration
    WriteVolumeTime(out, std::nullopt); // effective
    out.U8(1);                          // file structure version
    return out.Take();
}

void Iso9660Builder::WriteTextField(ByteWriter& out, std::string_view text, size_t size) const
{
    const size_t units = m_rules == NameRules::Joliet ? size / 2 : size;
    std::u16string field(CutUtf16(ToDiscCharacters(text, m_rules), units));
    field.resize(units, u' ');
    out.PaddedText(Encode(field), size);
}

} // namespace tolvane
