// Reads what a data disc or its image says about itself. Nothing on it is trusted.
#pragma once

#include "burn/fs/sector_source.h"

#include <memory>
#include <string>

namespace tolvane {

class LDiscImageReader {
public:
    // A file that cannot be opened reads as an image without a label.
    explicit LDiscImageReader(const std::string& path);
    // The source must outlive the reader. The program reads images by path; this reads one already open, such as a
    // damaged copy held in memory.
    explicit LDiscImageReader(SectorSource& source);

    // The UDF label, else the identifier of the Joliet or the primary volume descriptor; empty when there is none.
    std::string GetVolumeLabel() const;

private:
    std::unique_ptr<SectorSource> m_file;
    SectorSource* m_source;
};

} // namespace tolvane
