// Reads what a data disc or its image says about itself. Nothing on it is trusted.
#pragma once

#include "burn/fs/sector_source.h"

#include <memory>
#include <optional>
#include <string>

namespace tolvane {

// Where a boot image lies. Its size need not be a whole number of sectors.
struct BootImageLocation {
    uint32_t firstSector = 0;
    uint64_t size = 0; // bytes
};

class LDiscImageReader {
public:
    // A file that cannot be opened reads as an image without a label.
    explicit LDiscImageReader(const std::string& path);
    // The source must outlive the reader.
    explicit LDiscImageReader(SectorSource& source);

    // The UDF label, else the identifier of the Joliet or the primary volume descriptor; empty when there is none.
    std::string GetVolumeLabel() const;

    // The default El Torito boot image; nothing when the disc does not boot.
    std::optional<BootImageLocation> FindBootImage() const;

private:
    std::unique_ptr<SectorSource> m_file;
    SectorSource* m_source;
};

} // namespace tolvane
