// The volume descriptors of ISO 9660 (ECMA-119 8), as far as writing and reading share them.
#pragma once

#include "burn/fs/sector_source.h"

#include <vector>

namespace tolvane::iso9660 {

inline constexpr uint32_t kFirstDescriptorSector = 16;

enum class DescriptorType { BootRecord = 0, Primary = 1, Supplementary = 2, Terminator = 255 };

inline constexpr size_t kVolumeIdentifierOffset = 40;
inline constexpr size_t kVolumeIdentifierSize = 32;
inline constexpr size_t kEscapeSequencesOffset = 88;

// The first seven bytes of a descriptor.
ByteWriter BeginDescriptor(DescriptorType type);

// The sectors of all descriptors of that type.
std::vector<LByteBuffer> ReadDescriptors(SectorSource& source, DescriptorType type);

} // namespace tolvane::iso9660
