// The part of UDF that lies outside the partition: recognition sequence, anchors, volume descriptors and integrity
// (ECMA-167 parts 2 and 3).
#pragma once

#include "base/date_time.h"
#include "burn/compilation_type.h"
#include "burn/fs/sector_map.h"

namespace tolvane::udf {

// The error-correction block of a Blu-ray disc, and two of those of a DVD.
inline constexpr uint32_t kClusterSectors = 32;
inline constexpr uint32_t kPartitionStart = 9 * kClusterSectors; // the first cluster after the anchor
inline constexpr uint32_t kRecognitionSectors = 3;
inline constexpr uint32_t kFileSetSectors = 2; // the descriptor and its terminator

// Indexes into the partition maps. The second exists from UDF 2.50 on.
inline constexpr uint16_t kPhysicalPartition = 0;
inline constexpr uint16_t kMetadataPartition = 1;

struct Volume {
    UdfRevision revision = UdfRevision::None;
    std::string label;
    LDateTime creationTime = 0;
    uint32_t recognitionSector = 0;
    uint32_t sectorCount = 0;
    uint32_t partitionSectors = 0;

    uint32_t metadataBlocks = 0;
    uint32_t metadataFileBlock = 0; // these two are blocks of the physical partition
    uint32_t mirrorFileBlock = 0;

    uint32_t fileCount = 0;
    uint32_t directoryCount = 0;
    uint64_t nextUniqueId = 0;

    bool HasMetadataPartition() const { return revision == UdfRevision::V250; }
    // The partition of the file set, the directories and the file entries.
    uint16_t FileSetPartition() const { return HasMetadataPartition() ? kMetadataPartition : kPhysicalPartition; }
    // What has to be left free after the partition.
    uint32_t TrailerSectors() const { return HasMetadataPartition() ? 9 * kClusterSectors : kClusterSectors; }
};

void WriteVolume(SectorMap& map, const Volume& volume);

} // namespace tolvane::udf
