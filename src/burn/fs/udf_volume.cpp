#include "burn/fs/udf_volume.h"

#include "base/format.h"
#include "burn/fs/udf_fields.h"

#include <array>

namespace tolvane::udf {
namespace {

constexpr uint32_t kMainSequenceSector = 32;
constexpr uint32_t kSequenceSectors = 16;
constexpr uint32_t kIntegritySector = 64;
constexpr uint32_t kIntegritySectors = 2;

constexpr uint16_t kVolumeSequenceNumber = 1;
constexpr uint16_t kPartitionNumber = 0;

std::string_view StandardName(const Volume& volume)
{
    return volume.revision == UdfRevision::V102 ? "NSR02" : "NSR03";
}

uint32_t PartitionMapCount(const Volume& volume)
{
    return volume.HasMetadataPartition() ? 2 : 1;
}

// DVD-Video has the reserve copy right after the main one. Blu-ray keeps it at the far end, out of a scratch's way.
uint32_t ReserveSequenceSector(const Volume& volume)
{
    return volume.HasMetadataPartition() ? volume.sectorCount - kAnchorSector : kMainSequenceSector + kSequenceSectors;
}

// 2/9.1
void WriteRecognitionSequence(SectorMap& map, const Volume& volume)
{
    uint32_t sector = volume.recognitionSector;
    for (const std::string_view name : {std::string_view("BEA01"), StandardName(volume), std::string_view("TEA01")}) {
        ByteWriter out;
        out.U8(0); // type
        out.Text(name);
        out.U8(1); // version
        map.Put(sector++, out.Data());
    }
}

// 3/10.1
void WritePrimaryVolume(DescriptorWriter& out, const Volume& volume)
{
    out.U32Le(0); // descriptor number
    out.DString(volume.label, 32);
    out.U16Le(kVolumeSequenceNumber);
    out.U16Le(kVolumeSequenceNumber); // the highest
    out.U16Le(2);                     // interchange level: a single volume
    out.U16Le(2);                     // the highest
    out.U32Le(1);                     // character sets: CS0
    out.U32Le(1);                     // the highest
    // UDF 2.2.2.5: a volume set's name begins with 16 unique characters, of which the first 8 are a time.
    out.DString(FormatString("%08X%08X", uint32_t(volume.creationTime), volume.sectorCount), 128);
    out.CharacterSet();
    out.CharacterSet();             // of the abstract and the copyright notice
    out.Zeros(2 * 8);               // which are absent
    out.ImplementationIdentifier(); // application
    out.Timestamp(volume.creationTime);
    out.ImplementationIdentifier();
    out.PadTo(512);
}

// UDF 2.2.7
void WriteVolumeInformation(DescriptorWriter& out, const Volume& volume)
{
    out.UdfIdentifier("*UDF LV Info");
    out.CharacterSet();
    out.DString(volume.label, kLogicalVolumeIdentifierSize);
    out.Zeros(3 * 36); // owner, organisation and contact
    out.ImplementationIdentifier();
    out.PadTo(512);
}

// 3/10.5
void WritePartition(DescriptorWriter& out, const Volume& volume)
{
    out.U16Le(1); // allocated
    out.U16Le(kPartitionNumber);
    out.PlainIdentifier("+" + std::string(StandardName(volume)));
    out.Zeros(128); // no tables of free space
    out.U32Le(1);   // read-only
    out.U32Le(kPartitionStart);
    out.U32Le(volume.partitionSectors);
    out.ImplementationIdentifier();
    out.PadTo(512);
}

// 3/10.7.2 and UDF 2.2.10
LByteBuffer MakePartitionMaps(const Volume& volume)
{
    DescriptorWriter out(volume.revision);
    out.U8(1); // type
    out.U8(6); // length
    out.U16Le(kVolumeSequenceNumber);
    out.U16Le(kPartitionNumber);
    if (!volume.HasMetadataPartition())
        return out.Take();

    out.U8(2);
    out.U8(64);
    out.Zeros(2);
    out.UdfIdentifier("*UDF Metadata Partition");
    out.U16Le(kVolumeSequenceNumber);
    out.U16Le(kPartitionNumber);
    out.U32Le(volume.metadataFileBlock);
    out.U32Le(volume.mirrorFileBlock);
    out.U32Le(0xFFFFFFFF);      // a read-only partition has no bitmap file
    out.U32Le(kClusterSectors); // allocation unit
    out.U16Le(kClusterSectors); // alignment unit
    out.U8(1);                  // the mirror is a copy of its own
    out.Zeros(5);
    return out.Take();
}

// 3/10.6
void WriteLogicalVolume(DescriptorWriter& out, const Volume& volume)
{
    const LByteBuffer maps = MakePartitionMaps(volume);
    out.CharacterSet();
    out.DString(volume.label, kLogicalVolumeIdentifierSize);
    out.U32Le(kSectorSize);
    out.DomainIdentifier();
    out.LongExtent(kFileSetSectors * kSectorSize, 0, volume.FileSetPartition());
    out.U32Le(maps.size());
    out.U32Le(PartitionMapCount(volume));
    out.ImplementationIdentifier();
    out.Zeros(128);
    out.Extent(kIntegritySectors * kSectorSize, kIntegritySector);
    out.Bytes(maps);
}

// 3/10.8
void WriteUnallocatedSpace(DescriptorWriter& out, const Volume&)
{
    out.U32Le(0); // extents
}

void PutTerminator(SectorMap& map, const Volume& volume, uint32_t sector)
{
    DescriptorWriter out(volume.revision);
    out.Terminator(sector);
    map.Put(sector, out.Data());
}

void WriteDescriptorSequence(SectorMap& map, const Volume& volume, uint32_t firstSector)
{
    struct Step {
        TagId id;
        void (*writeBody)(DescriptorWriter&, const Volume&);
    };
    constexpr auto kSequence = std::to_array<Step>({
        {TagId::PrimaryVolume, WritePrimaryVolume},
        {TagId::ImplementationUse, WriteVolumeInformation},
        {TagId::Partition, WritePartition},
        {TagId::LogicalVolume, WriteLogicalVolume},
        {TagId::UnallocatedSpace, WriteUnallocatedSpace},
    });

    uint32_t number = 0;
    for (const Step& step : kSequence) {
        DescriptorWriter out(volume.revision);
        out.Begin(step.id, firstSector + number);
        out.U32Le(number);
        step.writeBody(out, volume);
        out.End();
        map.Put(firstSector + number++, out.Data());
    }
    PutTerminator(map, volume, firstSector + number);
}

// 3/10.10 and UDF 2.2.6
void WriteIntegrity(SectorMap& map, const Volume& volume)
{
    DescriptorWriter out(volume.revision);
    out.Begin(TagId::Integrity, kIntegritySector);
    out.Timestamp(volume.creationTime);
    out.U32Le(1);     // closed
    out.Extent(0, 0); // no further descriptors
    out.U64Le(volume.nextUniqueId);
    out.Zeros(24);
    out.U32Le(PartitionMapCount(volume));
    out.U32Le(46);                            // the length of what follows the two tables
    out.Zeros(4 * PartitionMapCount(volume)); // free blocks
    out.U32Le(volume.partitionSectors);
    if (volume.HasMetadataPartition())
        out.U32Le(volume.metadataBlocks);
    out.ImplementationIdentifier();
    out.U32Le(volume.fileCount);
    out.U32Le(volume.directoryCount);
    for (int i = 0; i < 3; ++i) // the lowest revision to read and to write, and the highest that has written
        out.U16Le(uint16_t(volume.revision));
    out.End();
    map.Put(kIntegritySector, out.Data());
    PutTerminator(map, volume, kIntegritySector + 1);
}

// 3/10.2
void WriteAnchor(SectorMap& map, const Volume& volume, uint32_t sector)
{
    DescriptorWriter out(volume.revision);
    out.Begin(TagId::Anchor, sector);
    out.Extent(kSequenceSectors * kSectorSize, kMainSequenceSector);
    out.Extent(kSequenceSectors * kSectorSize, ReserveSequenceSector(volume));
    out.PadTo(512);
    out.End();
    map.Put(sector, out.Data());
}

} // namespace

void WriteVolume(SectorMap& map, const Volume& volume)
{
    WriteRecognitionSequence(map, volume);
    WriteDescriptorSequence(map, volume, kMainSequenceSector);
    WriteDescriptorSequence(map, volume, ReserveSequenceSector(volume));
    WriteIntegrity(map, volume);

    // UDF 2.2.3: revision 1.02 allows only two of the three anchors.
    const uint32_t lastSector = volume.sectorCount - 1;
    WriteAnchor(map, volume, kAnchorSector);
    WriteAnchor(map, volume, lastSector);
    if (volume.revision != UdfRevision::V102)
        WriteAnchor(map, volume, lastSector - kAnchorSector);
}

} // namespace tolvane::udf
