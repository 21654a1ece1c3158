// A read-only UDF file system (ECMA-167 part 4): revision 1.02 as DVD-Video restricts it (UDF 6.9), or 2.50 with a
// metadata partition and its mirror as on Blu-ray. The partition holds, in this order:
//
//   1.02   file set, directories, file entries | other file systems, file data
//   2.50   metadata file (file set, directories, file entries) | other file systems, file data | mirror
#pragma once

#include "burn/fs/image_tree.h"
#include "burn/fs/udf_fields.h"
#include "burn/fs/udf_volume.h"

namespace tolvane {

class UdfBuilder {
public:
    UdfBuilder(const ImageTree& tree, UdfRevision revision, uint32_t recognitionSector, LDateTime creationTime);

    // Take the sectors before and after everything else.
    BurnErrorCode AllocateFront(SectorAllocator& sectors);
    void AllocateBack(SectorAllocator& sectors);

    // Once the files have been placed.
    void Write(SectorMap& map, uint32_t volumeSectors);

private:
    // For each entry of the tree. Blocks count from the start of the file set's partition.
    struct Node {
        std::string identifier;
        uint32_t entryBlock = 0;
        uint32_t directorySize = 0; // the identifiers follow the entry's block
    };

    struct FileEntry;

    void NameChildren(uint32_t folder);
    uint64_t FullExtentSize() const;
    uint64_t LargestFileSize() const;

    void WriteFileSet(SectorMap& map);
    void WriteDirectory(SectorMap& map, uint32_t folder);
    void WriteFile(SectorMap& map, uint32_t file);
    void WriteMetadataFiles(SectorMap& map);
    void WriteIdentifier(uint32_t firstBlock, uint32_t target, bool isParent);
    ByteSpan MakeFileEntry(const FileEntry& entry);

    const ImageTree& m_tree;
    std::vector<Node> m_nodes;
    udf::Volume m_volume;
    udf::DescriptorWriter m_out;
    uint32_t m_fileSetSector = 0; // block 0 of its partition
    uint32_t m_mirrorSector = 0;
};

} // namespace tolvane
