#include "burn/fs/iso9660.h"

namespace tolvane::iso9660 {
namespace {

constexpr std::string_view kStandardIdentifier = "CD001";
constexpr uint32_t kMostDescriptors = 64;

} // namespace

ByteWriter BeginDescriptor(DescriptorType type)
{
    ByteWriter out;
    out.U8(uint8_t(type));
    out.Text(kStandardIdentifier);
    out.U8(1); // version
    return out;
}

std::vector<LByteBuffer> ReadDescriptors(SectorSource& source, DescriptorType type)
{
    std::vector<LByteBuffer> found;
    for (uint32_t i = 0; i < kMostDescriptors; ++i) {
        LByteBuffer sector = ReadSector(source, kFirstDescriptorSector + i);
        ByteReader in(sector);
        const auto sectorType = DescriptorType(in.U8());
        if (in.Text(kStandardIdentifier.size()) != kStandardIdentifier || sectorType == DescriptorType::Terminator)
            break;
        if (sectorType == type)
            found.push_back(std::move(sector));
    }
    return found;
}

} // namespace tolvane::iso9660
