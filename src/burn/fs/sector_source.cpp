/*
 * Reads single sectors for parsers, and presents an image file as a source of sectors by way of a
 * map whose only piece is that file.
 */
#include "burn/fs/sector_source.h"

#include "burn/fs/sector_map.h"

namespace tolvane {

LByteBuffer ReadSector(SectorSource& source, uint64_t sector)
{
    LByteBuffer bytes(kSectorSize);
    if (sector >= source.SectorCount() || source.Read(uint32_t(sector), bytes).Failed())
        bytes.clear();
    return bytes;
}

OpenedSectorSource OpenImageFile(const std::string& path)
{
    SourceFile file;
    if (const BurnErrorCode error = file.Examine(path); error.Failed())
        return {.error = {BurnError::ImageUnreadable, error.first.message}};
    if (file.Size() == 0 || SectorsFor(file.Size()) > SectorMap::kMaxSectors)
        return {.error = MakeFileError(BurnError::ImageUnreadable, path, "Not a disc image")};

    SectorMap map;
    // Counted before the file is moved into the map; 5000 bytes make 3 sectors.
    const uint64_t sectorCount = SectorsFor(file.Size());
    map.PutFile(0, std::move(file));
    return {.source = std::move(map).Finish(uint32_t(sectorCount))};
}

} // namespace tolvane
