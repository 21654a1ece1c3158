// How much of a disc its file systems take.
#pragma once

#include "burn/fs/sector_source.h"

#include <optional>

namespace tolvane {

// In sectors; nothing when there is neither ISO 9660 nor UDF. A damaged volume may claim more than the source has.
std::optional<uint32_t> FindVolumeSize(SectorSource& source);

// Whether the source begins its volume descriptors where ISO 9660 and UDF both do, whatever they say.
bool HasVolumeDescriptors(SectorSource& source);

} // namespace tolvane
