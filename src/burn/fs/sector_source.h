// A run of 2048-byte sectors: a compilation that has been laid out, an image file, or the disc in a drive.
// Whatever writes, verifies or inspects an image works on this.
#pragma once

#include "base/bytes.h"
#include "base/file.h"
#include "burn/burn_error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tolvane {

inline constexpr uint32_t kSectorSize = 2048;

constexpr uint64_t SectorsFor(uint64_t bytes)
{
    return (bytes + kSectorSize - 1) / kSectorSize;
}

class SectorSource {
public:
    virtual ~SectorSource() = default;

    virtual uint32_t SectorCount() const = 0;

    // Fills `out`, a whole number of sectors that lie within the source. There is no position: any sector can be read
    // at any time and as often as wanted, so verifying is just reading again. Long reads (1 MiB) are the fastest.
    virtual BurnErrorCode Read(uint32_t firstSector, std::span<uint8_t> out) = 0;

    // Whether several threads may be in Read at once.
    virtual bool AllowsConcurrentReads() const { return false; }

    // Copies bytes that begin with a sector into a file, inside the kernel where they lie in one file of ours; that
    // leaves out a copy of each byte. Nothing when the source cannot do it for them: the caller then reads them.
    virtual std::optional<BurnErrorCode> CopyToFile(uint32_t /*firstSector*/, uint64_t /*size*/,
                                                    const FileWriter& /*file*/, uint64_t /*fileOffset*/)
    {
        return std::nullopt;
    }
};

// One sector; empty when it is not there or cannot be read. For parsers, to which the two are alike.
LByteBuffer ReadSector(SectorSource& source, uint64_t sector);

// A source, or null and the reason.
struct OpenedSectorSource {
    std::unique_ptr<SectorSource> source;
    BurnErrorCode error;
};

// The sectors of an image file. A last sector that is incomplete is filled with zeros.
OpenedSectorSource OpenImageFile(const std::string& path);

} // namespace tolvane
