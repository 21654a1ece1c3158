/*
 * Works out where a disc's file systems end by following what they record about themselves. ISO
 * 9660 states its size outright. For UDF, the anchor at sector 256 leads to two descriptor
 * sequences and these to the partitions, and a search past the furthest of them looks for the
 * closing anchor. The helpers return exclusive ends in sectors, with 0 for a file system that was
 * not found.
 */
#include "burn/fs/volume_size.h"

#include "burn/fs/iso9660.h"
#include "burn/fs/udf_fields.h"

namespace tolvane {
namespace {

constexpr size_t kVolumeSpaceSizeOffset = 80;  // ECMA-119 8.4.8
constexpr size_t kPartitionStartOffset = 188;  // ECMA-167 3/10.5.10
constexpr uint32_t kLongestSequence = 64;      // sectors
constexpr uint32_t kClosingAnchorReach = 1024; // sectors

uint64_t FindIsoSize(SectorSource& source)
{
    const auto descriptors = iso9660::ReadDescriptors(source, iso9660::DescriptorType::Primary);
    if (descriptors.empty())
        return 0;
    ByteReader in(descriptors.front());
    in.Seek(kVolumeSpaceSizeOffset);
    return in.U32Le();
}

// The end of a volume descriptor sequence, or of a partition that it describes if that lies further.
uint64_t FindSequenceEnd(SectorSource& source, uint64_t firstSector, uint64_t sectors)
{
    uint64_t end = firstSector + sectors;
    // The cap limits only how many descriptors are read; the end still counts the whole stated
    // length.
    for (uint32_t i = 0; i < std::min<uint64_t>(sectors, kLongestSequence); ++i) {
        const LByteBuffer descriptor = ReadSector(source, firstSector + i);
        ByteReader in(descriptor);
        const std::optional<udf::TagId> id = udf::ReadTag(in);
        if (!id || id == udf::TagId::Terminator)
            break;
        if (id == udf::TagId::Partition) {
            in.Seek(kPartitionStartOffset);
            const uint64_t start = in.U32Le();
            end = std::max(end, start + in.U32Le());
        }
    }
    return end;
}

uint64_t FindUdfStructuresEnd(SectorSource& source)
{
    const LByteBuffer anchor = ReadSector(source, udf::kAnchorSector);
    ByteReader in(anchor);
    if (udf::ReadTag(in) != udf::TagId::Anchor)
        return 0;
    uint64_t end = 0;
    for (int i = 0; i < 2; ++i) { // the main sequence and the reserve
        // An extent is its length in bytes, then its location, so the length has to be read before
        // the call below: 32768 bytes make 16 sectors.
        const uint64_t sectors = SectorsFor(in.U32Le());
        end = std::max(end, FindSequenceEnd(source, in.U32Le(), sectors));
    }
    return end;
}

// UDF records no size: its volume ends with the last of the anchors that follow everything else.
uint64_t FindClosingAnchorEnd(SectorSource& source, uint64_t structuresEnd)
{
    uint64_t end = structuresEnd;
    const uint64_t limit = std::min<uint64_t>(structuresEnd + kClosingAnchorReach, source.SectorCount());
    for (uint64_t sector = structuresEnd; sector < limit; ++sector) {
        const LByteBuffer bytes = ReadSector(source, sector);
        if (bytes.empty())
            break;
        // The search goes on after a hit, since the last anchor counts. In a 2.50 volume of N
        // sectors from WriteVolume, the reserve sequence ends at N - 240, and the anchor in sector
        // N - 1 gives N.
        if (ByteReader in(bytes); udf::ReadTag(in) == udf::TagId::Anchor)
            end = sector + 1;
    }
    return end;
}

} // namespace

bool HasVolumeDescriptors(SectorSource& source)
{
    // ECMA-119 8.1 and ECMA-167 2/9.1: a descriptor's standard identifier follows its type byte.
    constexpr std::string_view kIdentifiers[] = {"CD001", "BEA01", "NSR02", "NSR03"};
    const LByteBuffer sector = ReadSector(source, iso9660::kFirstDescriptorSector);
    // An empty sector needs the start cut to 0, as substr throws for one past the end.
    const std::string_view identifier = AsText(sector).substr(std::min<size_t>(1, sector.size())).substr(0, 5);
    return std::ranges::find(kIdentifiers, identifier) != std::end(kIdentifiers);
}

std::optional<uint32_t> FindVolumeSize(SectorSource& source)
{
    uint64_t size = FindIsoSize(source);
    // Where ISO 9660 claims more than the UDF structures reach, its size stands and no closing
    // anchor is sought: 5000 against 4800 gives 5000.
    if (const uint64_t udfEnd = FindUdfStructuresEnd(source); udfEnd > 0 && udfEnd >= size)
        size = FindClosingAnchorEnd(source, udfEnd);
    if (size == 0)
        return std::nullopt;
    return uint32_t(std::min<uint64_t>(size, UINT32_MAX));
}

} // namespace tolvane
