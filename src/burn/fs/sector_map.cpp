/*
 * Gathers the pieces of an image, from memory and from source files, and turns them into a source
 * of sectors. Pieces are appended in any order; finishing sorts them by sector and moves the whole
 * map into the source. A read finds its first piece by binary search, walks on from there and
 * zeroes what no piece covers. The pieces point into buffers and files that the map itself owns,
 * so these move along with it.
 */
#include "burn/fs/sector_map.h"

#include <algorithm>

namespace tolvane {

class SectorMap::Source final : public SectorSource {
public:
    Source(SectorMap map, uint32_t sectorCount) : m_map(std::move(map)), m_sectorCount(sectorCount) {}

    uint32_t SectorCount() const override { return m_sectorCount; }
    bool AllowsConcurrentReads() const override { return true; }

    BurnErrorCode Read(uint32_t firstSector, MutableByteSpan out) override
    {
        const uint64_t begin = uint64_t{firstSector} * kSectorSize;
        const uint64_t end = begin + out.size();
        const auto& pieces = m_map.m_pieces;
        auto piece = FirstPieceEndingAfter(begin);

        auto filled = out.begin();
        for (; piece != pieces.end() && Start(*piece) < end; ++piece) {
            // A piece of 3000 bytes at sector 10 ends at byte 23480. Reading sector 11, from byte
            // 22528, takes its last 952 bytes and leaves 1096 to be zeroed.
            const uint64_t from = std::max(begin, Start(*piece));
            const uint64_t to = std::min(end, Start(*piece) + piece->size);
            const MutableByteSpan part = out.subspan(from - begin, to - from);
            std::fill(filled, part.begin(), uint8_t{0});
            if (BurnErrorCode error = ReadPiece(*piece, from - Start(*piece), part); error.Failed())
                return error;
            filled = part.end();
        }
        std::fill(filled, out.end(), uint8_t{0});
        return {};
    }

    std::optional<BurnErrorCode> CopyToFile(uint32_t firstSector, uint64_t size, const FileWriter& file,
                                            uint64_t fileOffset) override
    {
        const uint64_t begin = uint64_t{firstSector} * kSectorSize;
        const auto piece = FirstPieceEndingAfter(begin);
        if (piece == m_map.m_pieces.end() || Start(*piece) > begin || begin + size > Start(*piece) + piece->size)
            return std::nullopt;
        const auto* source = std::get_if<const SourceFile*>(&piece->content);
        return source ? (*source)->CopyTo(begin - Start(*piece), size, file, fileOffset) : std::nullopt;
    }

private:
    static uint64_t Start(const Piece& piece) { return uint64_t{piece.sector} * kSectorSize; }

    std::vector<Piece>::const_iterator FirstPieceEndingAfter(uint64_t offset) const
    {
        return std::partition_point(m_map.m_pieces.begin(), m_map.m_pieces.end(),
                                    [&](const Piece& p) { return Start(p) + p.size <= offset; });
    }

    static BurnErrorCode ReadPiece(const Piece& piece, uint64_t offset, MutableByteSpan out)
    {
        if (const auto* file = std::get_if<const SourceFile*>(&piece.content))
            return (*file)->Read(offset, out);
        std::copy_n(std::get<const LByteBuffer*>(piece.content)->data() + offset, out.size(), out.data());
        return {};
    }

    const SectorMap m_map;
    const uint32_t m_sectorCount;
};

void SectorMap::Put(uint32_t sector, ByteSpan bytes)
{
    // The deque leaves its elements where they are as it grows or is moved, so the pointers in the
    // pieces stay valid; a vector would not.
    m_pieces.push_back({sector, bytes.size(), &m_buffers.emplace_back(bytes.begin(), bytes.end())});
}

void SectorMap::PutFile(uint32_t sector, SourceFile file)
{
    // A piece without bytes could share its sector with the next one, and the binary search needs
    // ends that rise with the order.
    if (const uint64_t size = file.Size(); size > 0)
        m_pieces.push_back({sector, size, &m_files.emplace_back(std::move(file))});
}

void SectorMap::Mirror(uint32_t from, uint32_t count, uint32_t to)
{
    // The loop appends to the list it walks, so the count is fixed first and each piece copied by
    // value.
    const size_t originals = m_pieces.size();
    for (size_t i = 0; i < originals; ++i) {
        Piece copy = m_pieces[i];
        if (copy.sector < from || copy.sector - from >= count)
            continue;
        copy.sector = copy.sector - from + to;
        m_pieces.push_back(copy);
    }
}

std::unique_ptr<SectorSource> SectorMap::Finish(uint32_t sectorCount) &&
{
    std::ranges::sort(m_pieces, {}, &Piece::sector);
    return std::make_unique<Source>(std::move(*this), sectorCount);
}

} // namespace tolvane
