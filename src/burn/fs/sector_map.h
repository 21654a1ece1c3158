// An image as a list of what lies where: bytes held in memory, and references to source files. All else is zeros.
#pragma once

#include "burn/fs/sector_source.h"
#include "burn/fs/source_file.h"

#include <deque>
#include <limits>
#include <variant>
#include <vector>

namespace tolvane {

// Hands out sectors from front to back. Numbers are valid only while Next() is within SectorMap::kMaxSectors.
class SectorAllocator {
public:
    uint64_t Next() const { return m_next; }

    uint32_t Take(uint64_t count) { return uint32_t(std::exchange(m_next, m_next + count)); }
    void SkipTo(uint64_t sector) { m_next = std::max(m_next, sector); }
    void Align(uint32_t multiple) { m_next += (multiple - m_next % multiple) % multiple; }

private:
    uint64_t m_next = 0;
};

// Pieces are put in any order and must not overlap. Each is filled up with zeros to a whole sector.
class SectorMap {
public:
    static constexpr uint64_t kMaxSectors = std::numeric_limits<uint32_t>::max();

    SectorMap() = default;
    SectorMap(SectorMap&&) = default;

    void Put(uint32_t sector, ByteSpan bytes);
    void PutFile(uint32_t sector, SourceFile file);

    // Shows what has been put into a range of sectors at a second place as well.
    void Mirror(uint32_t from, uint32_t count, uint32_t to);

    std::unique_ptr<SectorSource> Finish(uint32_t sectorCount) &&;

private:
    class Source;

    struct Piece {
        uint32_t sector;
        uint64_t size;
        std::variant<const LByteBuffer*, const SourceFile*> content;
    };

    std::vector<Piece> m_pieces;
    std::deque<LByteBuffer> m_buffers;
    std::deque<SourceFile> m_files;
};

} // namespace tolvane
