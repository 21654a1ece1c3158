/*
 * Lays out and writes the UDF hierarchy for a tree of files and folders. Construction names the
 * children and measures the directories; then the front is allocated, the files are placed by the
 * caller, the back is allocated, and writing comes last, as it needs the numbers from all of these
 * steps. Entries and directories are numbered in blocks that count from the sector of the file
 * set. Descriptors are built one after another in the shared writer m_out, so its bytes have to be
 * put into the map, which copies them, before the next one is begun.
 */
#include "burn/fs/udf_builder.h"

#include "burn/fs/disc_names.h"

#include <algorithm>
#include <cerrno>

namespace tolvane {
namespace {

using udf::kClusterSectors;
using udf::kPartitionStart;
using udf::TagId;

enum class FileType { Directory = 4, File = 5, Metadata = 250, MetadataMirror = 251 };

// 4/14.6.8
constexpr uint16_t kLongExtentsFlag = 0x0001;
constexpr uint16_t kNonRelocatableFlag = 0x0010;
constexpr uint16_t kContiguousFlag = 0x0200;

// 4/14.4.3
constexpr uint8_t kDirectoryCharacteristic = 0x02;
constexpr uint8_t kParentCharacteristic = 0x08;

// 4/14.9.5: for owner, group and others alike.
constexpr uint32_t kReadPermissions = 0x1084;
constexpr uint32_t kExecutePermissions = 0x0421;

constexpr uint32_t kNoOwner = 0xFFFFFFFF;
constexpr uint32_t kLargestLinkCount = 0xFFFF;
// The length of an extent has 30 bits, so this is the first size that does not fit.
constexpr uint64_t kExtentSizeLimit = uint64_t{1} << 30;

constexpr size_t kFileEntrySize = 176;
constexpr size_t kExtendedFileEntrySize = 216;
constexpr size_t kShortExtentSize = 8;
constexpr size_t kLongExtentSize = 16;
constexpr size_t kIdentifierHeaderSize = 38;
constexpr size_t kEntityIdentifierSize = 32;

// UDF 3.2.1.1: the root has 0, and 1 to 15 are reserved.
uint32_t UniqueId(size_t entry)
{
    // Entry 1 gets 16. In a tree of 10 entries the last gets 24, and the volume states 25 as the
    // next one.
    return entry == 0 ? 0 : uint32_t(entry + 15);
}

size_t UnpaddedIdentifierLength(size_t nameSize)
{
    // Rounded up to a multiple of four: a name of 5 bytes makes 43, which becomes 44.
    return (kIdentifierHeaderSize + nameSize + 3) / 4 * 4;
}

// UDF 2.3.4.4: no tag may straddle two blocks, so the descriptor before it grows by an implementation use field.
size_t IdentifierPadding(size_t position, size_t nameSize)
{
    // An empty name at position 2000 takes 40 bytes and ends at 2040. The 8 bytes left in the
    // block cannot hold the next tag, so 32 more are added and the next descriptor begins at 2072,
    // inside the following block.
    const size_t room = kSectorSize - (position + UnpaddedIdentifierLength(nameSize)) % kSectorSize;
    return room < udf::kTagSize ? kEntityIdentifierSize : 0;
}

size_t IdentifierEnd(size_t position, size_t nameSize)
{
    // The directory is measured with this before it is written; WriteIdentifier has to arrive at
    // the same lengths, or the size in the directory's entry would be wrong.
    return position + UnpaddedIdentifierLength(nameSize) + IdentifierPadding(position, nameSize);
}

} // namespace

// A directory's two block numbers count from the sector of the file set. A file's data and both
// blocks of the metadata files count from kPartitionStart instead. The metadata files leave the
// last three members at zero.
struct UdfBuilder::FileEntry {
    FileType type;
    uint32_t block;     // where the entry itself lies
    uint32_t dataBlock; // where its data begins, which is all in one run
    uint64_t size;
    LDateTime time;
    uint32_t permissions = 0;
    uint32_t linkCount = 0;
    uint32_t uniqueId = 0;
};

UdfBuilder::UdfBuilder(const ImageTree& tree, UdfRevision revision, uint32_t recognitionSector, LDateTime creationTime)
    : m_tree(tree), m_nodes(tree.size()), m_volume{.revision = revision,
                                                   .label = tree.front().name,
                                                   .creationTime = creationTime,
                                                   .recognitionSector = recognitionSector,
                                                   .nextUniqueId = UniqueId(tree.size())},
      m_out(revision)
{
    for (uint32_t i = 0; i < tree.size(); ++i) {
        ++(tree[i].isDirectory ? m_volume.directoryCount : m_volume.fileCount);
        if (tree[i].isDirectory)
            NameChildren(i);
    }
}

void UdfBuilder::NameChildren(uint32_t folder)
{
    // The order matters, because padding depends on the position: first the parent, then the
    // children as they stand in the tree, just as WriteDirectory writes them.
    size_t size = IdentifierEnd(0, 0); // the parent's
    uint32_t child = m_tree[folder].firstChild;
    for (const std::u16string& name : MakeDiscNames(ChildrenOf(m_tree, m_tree[folder]), NameRules::Udf)) {
        const std::string& identifier = m_nodes[child++].identifier = udf::CompressName(name);
        size = IdentifierEnd(size, identifier.size());
    }
    m_nodes[folder].directorySize = uint32_t(size);
}

// On Blu-ray an extent ends neither inside a cluster nor inside one of a stream's units of three sectors.
uint64_t UdfBuilder::FullExtentSize() const
{
    // One is subtracted so that the limit itself is never reached. Without a metadata partition
    // the result is 1073739776, one sector less than 1 GiB.
    const uint64_t unit = uint64_t{kSectorSize} * (m_volume.HasMetadataPartition() ? 3 * kClusterSectors : 1);
    return (kExtentSizeLimit - 1) / unit * unit;
}

// What the extents that fit into a file's entry can hold: over 120 GB.
uint64_t UdfBuilder::LargestFileSize() const
{
    // An entry stays within one sector: 114 long extents fit behind the extended form, 234 short
    // ones behind the plain form.
    const size_t extents = m_volume.HasMetadataPartition() ? (kSectorSize - kExtendedFileEntrySize) / kLongExtentSize
                                                           : (kSectorSize - kFileEntrySize) / kShortExtentSize;
    return extents * FullExtentSize();
}

BurnErrorCode UdfBuilder::AllocateFront(SectorAllocator& sectors)
{
    SectorAllocator blocks;
    blocks.Take(udf::kFileSetSectors);
    for (size_t i = 0; i < m_tree.size(); ++i) {
        if (m_tree[i].source.Size() > LargestFileSize())
            return MakeFileError(BurnError::ImageTooLarge, m_tree[i].source.Path(), EFBIG);
        // A directory's data follows its entry directly, and WriteDirectory relies on that. A
        // directory of 2100 bytes takes three blocks: one for the entry and two for the data.
        m_nodes[i].entryBlock = blocks.Take(1 + SectorsFor(m_nodes[i].directorySize));
    }

    sectors.SkipTo(kPartitionStart);
    if (m_volume.HasMetadataPartition()) {
        // Aligned before the size is noted, so the metadata partition is a whole number of
        // clusters. AllocateBack takes the same number again for the mirror.
        blocks.Align(kClusterSectors);
        m_volume.metadataBlocks = uint32_t(blocks.Next());
        m_volume.metadataFileBlock = sectors.Take(kClusterSectors) - kPartitionStart;
    }
    // Taken in one run, so that the sector of a block is m_fileSetSector plus its number, with or
    // without a metadata partition.
    m_fileSetSector = sectors.Take(blocks.Next());
    return {};
}

void UdfBuilder::AllocateBack(SectorAllocator& sectors)
{
    sectors.Align(kClusterSectors);
    if (m_volume.HasMetadataPartition()) {
        m_volume.mirrorFileBlock = sectors.Take(kClusterSectors) - kPartitionStart;
        m_mirrorSector = sectors.Take(m_volume.metadataBlocks);
    }
    // Read after the mirror and before the trailer are taken: the partition includes the one and
    // ends where the other begins.
    m_volume.partitionSectors = uint32_t(sectors.Next() - kPartitionStart);
    sectors.Take(m_volume.TrailerSectors());
}

void UdfBuilder::Write(SectorMap& map, uint32_t volumeSectors)
{
    m_volume.sectorCount = volumeSectors;
    udf::WriteVolume(map, m_volume);
    WriteFileSet(map);
    for (uint32_t i = 0; i < m_tree.size(); ++i) {
        if (m_tree[i].isDirectory)
            WriteDirectory(map, i);
        else
            WriteFile(map, i);
    }
    // Last, because Mirror repeats only the pieces that are already in the map: the file set, the
    // directories and the entries must all have been put.
    if (m_volume.HasMetadataPartition())
        WriteMetadataFiles(map);
}

// 4/14.1
void UdfBuilder::WriteFileSet(SectorMap& map)
{
    m_out.Clear();
    m_out.Begin(TagId::FileSet, 0);
    m_out.Timestamp(m_volume.creationTime);
    m_out.U16Le(3);     // interchange level
    m_out.U16Le(3);     // the highest
    m_out.U32Le(1);     // character sets: CS0
    m_out.U32Le(1);     // the highest
    m_out.Zeros(2 * 4); // the numbers of the file set and of this descriptor
    m_out.CharacterSet();
    m_out.DString(m_volume.label, udf::kLogicalVolumeIdentifierSize);
    m_out.CharacterSet();
    m_out.DString(m_volume.label, 32);
    m_out.Zeros(2 * 32); // no copyright file and no abstract
    m_out.LongExtent(kSectorSize, m_nodes.front().entryBlock, m_volume.FileSetPartition());
    m_out.DomainIdentifier();
    m_out.PadTo(512);
    m_out.End();
    m_out.Align(kSectorSize);
    m_out.Terminator(1);
    map.Put(m_fileSetSector, m_out.Data());
}

void UdfBuilder::WriteDirectory(SectorMap& map, uint32_t folder)
{
    const ImageEntry& entry = m_tree[folder];
    const Node& node = m_nodes[folder];
    const uint32_t dataBlock = node.entryBlock + 1;
    // One link is the listing in the folder above, and each subfolder adds one through its parent
    // identifier: 3 subfolders make 4. The field has 16 bits, hence the upper limit below.
    const auto subfolders = uint32_t(std::ranges::count_if(ChildrenOf(m_tree, entry), &ImageEntry::isDirectory));
    map.Put(m_fileSetSector + node.entryBlock, MakeFileEntry({
                                                   .type = FileType::Directory,
                                                   .block = node.entryBlock,
                                                   .dataBlock = dataBlock,
                                                   .size = node.directorySize,
                                                   .time = entry.time,
                                                   .permissions = kReadPermissions | kExecutePermissions,
                                                   .linkCount = std::min(1 + subfolders, kLargestLinkCount),
                                                   .uniqueId = UniqueId(folder),
                                               }));

    m_out.Clear();
    WriteIdentifier(dataBlock, entry.parent, true);
    for (uint32_t i = 0; i < entry.childCount; ++i)
        WriteIdentifier(dataBlock, entry.firstChild + i, false);
    map.Put(m_fileSetSector + dataBlock, m_out.Data());
}

void UdfBuilder::WriteFile(SectorMap& map, uint32_t file)
{
    // The sector of the file must have been set in the tree by now. For an empty file the data
    // block goes unused, as MakeFileEntry then writes no extent.
    const FileEntry entry{
        .type = FileType::File,
        .block = m_nodes[file].entryBlock,
        .dataBlock = m_tree[file].firstSector - kPartitionStart,
        .size = m_tree[file].source.Size(),
        .time = m_tree[file].time,
        .permissions = kReadPermissions,
        .linkCount = 1,
        .uniqueId = UniqueId(file),
    };
    map.Put(m_fileSetSector + entry.block, MakeFileEntry(entry));
}

// UDF 2.2.13: the metadata partition is the content of a file that no directory lists.
void UdfBuilder::WriteMetadataFiles(SectorMap& map)
{
    const auto put = [&](FileType type, uint32_t block, uint32_t dataSector) {
        const uint64_t size = uint64_t{m_volume.metadataBlocks} * kSectorSize;
        // These entries lie outside the partition whose content they describe, so their blocks
        // count from kPartitionStart.
        map.Put(kPartitionStart + block,
                MakeFileEntry({type, block, dataSector - kPartitionStart, size, m_volume.creationTime}));
    };
    put(FileType::Metadata, m_volume.metadataFileBlock, m_fileSetSector);
    put(FileType::MetadataMirror, m_volume.mirrorFileBlock, m_mirrorSector);
    map.Mirror(m_fileSetSector, m_volume.metadataBlocks, m_mirrorSector);
}

// 4/14.4
void UdfBuilder::WriteIdentifier(uint32_t firstBlock, uint32_t target, bool isParent)
{
    const std::string_view name = isParent ? std::string_view() : m_nodes[target].identifier;
    // Worked out before the tag is begun, since it depends on where the descriptor starts.
    const size_t padding = IdentifierPadding(m_out.Position(), name.size());
    // The tag states the block in which the descriptor starts: at position 4100 that is firstBlock
    // + 2.
    m_out.Begin(TagId::FileIdentifier, firstBlock + uint32_t(m_out.Position() / kSectorSize));
    m_out.U16Le(1); // version
    m_out.U8((m_tree[target].isDirectory ? kDirectoryCharacteristic : 0) | (isParent ? kParentCharacteristic : 0));
    m_out.U8(name.size());
    // Points to the target's entry, not to its data.
    m_out.LongExtent(kSectorSize, m_nodes[target].entryBlock, m_volume.FileSetPartition(), UniqueId(target));
    m_out.U16Le(padding);
    if (padding > 0)
        m_out.ImplementationIdentifier();
    m_out.Text(name);
    m_out.Align(4);
    m_out.End();
}

// 4/14.9, and for UDF 2.50 the extended form of 4/14.17.
ByteSpan UdfBuilder::MakeFileEntry(const FileEntry& entry)
{
    const bool extended = m_volume.HasMetadataPartition();
    // Only a long extent can point out of the metadata partition.
    const bool longExtents = extended && entry.type == FileType::File;
    // The entry states the length of its extents ahead of them, so this has to match the number of
    // rounds in the loop below. An empty file has none.
    const uint64_t extentCount = (entry.size + FullExtentSize() - 1) / FullExtentSize();

    m_out.Clear();
    m_out.Begin(extended ? TagId::ExtendedFileEntry : TagId::FileEntry, entry.block);
    m_out.U32Le(0); // earlier entries
    m_out.U16Le(4); // strategy: a single entry
    m_out.U16Le(0); // its parameter
    m_out.U16Le(1); // most entries
    m_out.U8(0);
    m_out.U8(uint8_t(entry.type));
    m_out.Zeros(6); // no parent
    m_out.U16Le((longExtents ? kLongExtentsFlag : 0) | (extended ? 0 : kNonRelocatableFlag | kContiguousFlag));

    m_out.U32Le(kNoOwner); // user
    m_out.U32Le(kNoOwner); // group
    m_out.U32Le(entry.permissions);
    m_out.U16Le(entry.linkCount);
    m_out.Zeros(6); // no record format
    m_out.U64Le(entry.size);
    if (extended)
        m_out.U64Le(entry.size); // with its streams
    m_out.U64Le(SectorsFor(entry.size));
    for (int i = 0; i < (extended ? 4 : 3); ++i) // access, modification, creation (extended only) and attributes
        m_out.Timestamp(entry.time);
    m_out.U32Le(1);                                                    // checkpoint
    m_out.Zeros(extended ? 4 + 2 * kLongExtentSize : kLongExtentSize); // no attribute file and no streams
    m_out.ImplementationIdentifier();
    m_out.U64Le(entry.uniqueId);
    m_out.U32Le(0); // no extended attributes
    m_out.U32Le(extentCount * (longExtents ? kLongExtentSize : kShortExtentSize));

    // Without a metadata partition, a file of exactly 1 GiB gets two extents: one of 1073739776
    // bytes and one of the remaining 2048, which begins 524287 blocks after the first.
    for (uint64_t offset = 0; offset < entry.size; offset += FullExtentSize()) {
        const uint64_t size = std::min(entry.size - offset, FullExtentSize());
        const uint32_t block = entry.dataBlock + uint32_t(offset / kSectorSize);
        if (longExtents)
            m_out.LongExtent(size, block, udf::kPhysicalPartition);
        else
            m_out.Extent(size, block);
    }
    m_out.End();
    return m_out.Data();
}

} // namespace tolvane
