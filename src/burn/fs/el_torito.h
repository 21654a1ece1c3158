// Bootable discs for PCs, after the El Torito specification 1.0: making one, and finding the boot image of one.
#pragma once

#include "burn/fs/sector_map.h"

#include <optional>

namespace tolvane {

class ElToritoBuilder {
public:
    // The boot record has to follow the primary volume descriptor.
    explicit ElToritoBuilder(uint32_t recordSector) : m_recordSector(recordSector) {}

    // Takes the sectors of the boot catalog and the boot image. The image's size and its first sector decide whether
    // it boots as a diskette, as a hard disk or as plain code.
    BurnErrorCode Allocate(SectorAllocator& sectors, const std::string& bootImagePath);

    void Write(SectorMap& map) const;

private:
    BurnErrorCode Open(const std::string& bootImagePath);
    LByteBuffer MakeCatalog() const;

    uint32_t m_recordSector;
    SourceFile m_image;
    LByteBuffer m_head; // all of an image that is small enough to be loaded whole, else its first sector
    uint32_t m_catalogSector = 0;
    uint32_t m_imageSector = 0;
};

struct BootImageLocation {
    uint32_t firstSector = 0;
    uint64_t size = 0; // in bytes, and not always a whole number of sectors
};

// The default boot image. Nothing when there is none, or when it does not lie within the disc.
std::optional<BootImageLocation> FindBootImage(SectorSource& disc);

} // namespace tolvane
