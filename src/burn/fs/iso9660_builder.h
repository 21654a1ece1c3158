// One directory hierarchy of an ISO 9660 volume (ECMA-119), the primary or the Joliet one, with its path tables and
// its volume descriptor. Folders that the primary hierarchy cannot hold as deep as they are move up into one folder at
// its top; the Joliet and UDF hierarchies keep them where they are.
#pragma once

#include "burn/fs/disc_names.h"
#include "burn/fs/image_tree.h"
#include "burn/fs/sector_map.h"

namespace tolvane {

class Iso9660Builder {
public:
    // The rules are NameRules::Iso9660 or NameRules::Joliet.
    Iso9660Builder(const ImageTree& tree, NameRules rules, uint32_t descriptorSector);

    // Takes the sectors of the path tables and the directories.
    BurnErrorCode Allocate(SectorAllocator& sectors);

    // Once the files have been placed.
    void Write(SectorMap& map, uint32_t volumeSectors, LDateTime creationTime) const;

private:
    struct Record {
        std::string identifier; // as it is recorded
        uint32_t entry = 0;     // in the tree
        uint32_t directory = 0; // in m_directories, when the entry is one
    };

    struct Directory {
        std::string identifier;
        uint32_t entry = 0; // the root's for the folder of moved folders, which is not in the tree
        uint32_t parent = 0;
        bool holdsMovedFolders = false;
        std::vector<Record> records; // with "." and ".."
        uint32_t firstSector = 0;
        uint32_t size = 0;
    };

    void FindFoldersToMove();
    void ListDirectory(uint32_t index);
    void AddRecords(uint32_t index, std::span<const uint32_t> entries, std::vector<Record>& records);
    std::string Encode(std::u16string_view text) const;
    uint64_t MeasureDirectory(const Directory& directory) const;

    void WriteRecords(ByteWriter& out, const Record& record) const;
    LByteBuffer MakePathTable(std::endian order) const;
    LByteBuffer MakeDescriptor(uint32_t volumeSectors, LDateTime creationTime) const;
    void WriteTextField(ByteWriter& out, std::string_view text, size_t size) const;

    const ImageTree& m_tree;
    NameRules m_rules;
    uint32_t m_descriptorSector;
    std::vector<Directory> m_directories; // in the order of the path table
    std::vector<uint32_t> m_movedFolders; // entries of the tree, which their parents do not list
    std::vector<bool> m_isMoved;          // by entry
    uint32_t m_pathTableSize = 0;
    uint32_t m_littleEndianTableSector = 0;
    uint32_t m_bigEndianTableSector = 0;
};

} // namespace tolvane
