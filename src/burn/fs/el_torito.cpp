#include "burn/fs/el_torito.h"

#include "base/product.h"
#include "base/text.h"
#include "burn/fs/iso9660.h"

#include <array>

namespace tolvane {
namespace {

constexpr std::string_view kBootSystem = "EL TORITO SPECIFICATION";
constexpr size_t kBootSystemOffset = 7;
constexpr size_t kCatalogPointerOffset = 71;

constexpr uint8_t kValidationHeader = 1;
constexpr uint8_t kBootable = 0x88;
constexpr uint16_t kSignature = 0xAA55;
constexpr size_t kMakerSize = 24;

constexpr uint32_t kVirtualSectorSize = 512;
// The conventional memory between the load address and the BIOS's own data.
constexpr uint64_t kLargestLoad = 0x9F000 - 0x7C00;

enum class Emulation { None = 0, Diskette1200 = 1, Diskette1440 = 2, Diskette2880 = 3, HardDisk = 4 };

struct Diskette {
    Emulation emulation;
    uint64_t size;
};

constexpr auto kDiskettes = std::to_array<Diskette>({
    {Emulation::Diskette1200, 1200 << 10},
    {Emulation::Diskette1440, 1440 << 10},
    {Emulation::Diskette2880, 2880 << 10},
});

struct Partition {
    uint8_t type;
    uint64_t end; // in bytes
};

// 4.1: the image of a hard disk has one partition, in the first slot of its master boot record.
std::optional<Partition> ReadOnlyPartition(ByteSpan head)
{
    constexpr size_t kTableOffset = 446;
    constexpr size_t kSlotSize = 16;
    ByteReader in(head);
    in.Seek(kTableOffset);
    const uint8_t status = in.U8();
    in.Skip(3);
    const uint8_t type = in.U8();
    in.Skip(3);
    const uint64_t start = in.U32Le();
    const uint64_t count = in.U32Le();
    const bool othersEmpty = std::ranges::all_of(in.Bytes(3 * kSlotSize), [](uint8_t byte) { return byte == 0; });
    if (in.U16Le() != kSignature || (status & 0x7F) != 0 || type == 0 || count == 0 || !othersEmpty)
        return std::nullopt;
    return Partition{type, (start + count) * kVirtualSectorSize};
}

// Boot loaders that load the rest of themselves keep their own place on the disc in this table.
struct BootInfoTable {
    static constexpr size_t kOffset = 8;
    static constexpr size_t kImageSectorOffset = 12;

    uint32_t imageSector;
    uint32_t imageSize;
};

std::optional<BootInfoTable> ReadBootInfoTable(ByteSpan head)
{
    ByteReader in(head);
    in.Seek(BootInfoTable::kOffset);
    const uint32_t descriptorSector = in.U32Le();
    const BootInfoTable table{in.U32Le(), in.U32Le()};
    if (!in.Ok() || descriptorSector != iso9660::kFirstDescriptorSector)
        return std::nullopt;
    return table;
}

Emulation ChooseEmulation(ByteSpan head, uint64_t size)
{
    if (const auto* diskette = std::ranges::find(kDiskettes, size, &Diskette::size); diskette != kDiskettes.end())
        return diskette->emulation;
    const std::optional<Partition> partition = ReadOnlyPartition(head);
    return partition && partition->end <= size ? Emulation::HardDisk : Emulation::None;
}

// The catalog has no field for the size of an image, so we record it after our name.
std::string MakerPrefix()
{
    return std::string(kProductName) + ' ';
}

std::optional<uint32_t> FindCatalog(SectorSource& disc)
{
    for (const LByteBuffer& record : iso9660::ReadDescriptors(disc, iso9660::DescriptorType::BootRecord)) {
        ByteReader in(record);
        in.Seek(kBootSystemOffset);
        if (in.Text(kBootSystem.size()) != kBootSystem)
            continue;
        in.Seek(kCatalogPointerOffset);
        return in.U32Le();
    }
    return std::nullopt;
}

// For the discs of other makers.
uint64_t InferImageSize(SectorSource& disc, uint32_t imageSector, Emulation emulation, uint16_t loadCount)
{
    const auto* diskette = std::ranges::find(kDiskettes, emulation, &Diskette::emulation);
    if (diskette != kDiskettes.end())
        return diskette->size;
    const LByteBuffer head = ReadSector(disc, imageSector);
    if (const auto partition = ReadOnlyPartition(head); partition && emulation == Emulation::HardDisk)
        return partition->end;
    if (const auto table = ReadBootInfoTable(head); table && table->imageSector == imageSector)
        return table->imageSize;
    return uint64_t{loadCount} * kVirtualSectorSize;
}

} // namespace

BurnErrorCode ElToritoBuilder::Allocate(SectorAllocator& sectors, const std::string& bootImagePath)
{
    if (const BurnErrorCode error = Open(bootImagePath); error.Failed())
        return {BurnError::BootImageInvalid, error.first.message};
    m_catalogSector = sectors.Take(1);
    m_imageSector = sectors.Take(SectorsFor(m_image.Size()));
    return {};
}

BurnErrorCode ElToritoBuilder::Open(const std::string& bootImagePath)
{
    if (BurnErrorCode error = m_image.Examine(bootImagePath); error.Failed())
        return error;
    if (m_image.Size() == 0)
        return MakeFileError(BurnError::BootImageInvalid, bootImagePath, "The file is empty");
    m_head.resize(m_image.Size() <= kLargestLoad ? m_image.Size() : kSectorSize);
    return m_image.Read(0, m_head);
}

void ElToritoBuilder::Write(SectorMap& map) const
{
    ByteWriter record = iso9660::BeginDescriptor(iso9660::DescriptorType::BootRecord);
    record.Text(kBootSystem);
    record.PadTo(kCatalogPointerOffset);
    record.U32Le(m_catalogSector);
    map.Put(m_recordSector, record.Data());
    map.Put(m_catalogSector, MakeCatalog());

    // A loader that was extracted from another disc would look for itself at its old place.
    if (const auto table = ReadBootInfoTable(m_head);
        table && table->imageSize == m_image.Size() && m_head.size() == m_image.Size()) {
        ByteWriter image(m_head);
        image.PatchU32Le(BootInfoTable::kImageSectorOffset, m_imageSector);
        map.Put(m_imageSector, image.Data());
    } else {
        map.PutFile(m_imageSector, m_image);
    }
}

LByteBuffer ElToritoBuilder::MakeCatalog() const
{
    // 2.1: the validation entry, whose words add up to zero.
    ByteWriter out;
    out.U8(kValidationHeader);
    out.U8(0); // x86
    out.Zeros(2);
    out.PaddedText(MakerPrefix() + std::to_string(m_image.Size()), kMakerSize);
    uint32_t sum = kSignature;
    for (ByteReader words(out.Data()); !words.AtEnd();)
        sum += words.U16Le();
    out.U16Le(0 - sum);
    out.U16Le(kSignature);

    // 2.2: the default entry.
    const Emulation emulation = ChooseEmulation(m_head, m_image.Size());
    out.U8(kBootable);
    out.U8(uint8_t(emulation));
    out.U16Le(0); // the usual load segment
    out.U8(emulation == Emulation::HardDisk ? ReadOnlyPartition(m_head)->type : 0);
    out.U8(0);
    out.U16Le(emulation == Emulation::None ? (m_head.size() + kVirtualSectorSize - 1) / kVirtualSectorSize : 1);
    out.U32Le(m_imageSector);
    return out.Take();
}

std::optional<BootImageLocation> FindBootImage(SectorSource& disc)
{
    const std::optional<uint32_t> catalogSector = FindCatalog(disc);
    if (!catalogSector)
        return std::nullopt;

    const LByteBuffer catalog = ReadSector(disc, *catalogSector);
    ByteReader in(catalog);
    const uint8_t header = in.U8();
    in.Skip(3);
    const std::string_view maker = in.ZeroPaddedText(kMakerSize);
    in.Skip(2); // checksum
    if (header != kValidationHeader || in.U16Le() != kSignature || in.U8() != kBootable)
        return std::nullopt;
    const auto emulation = Emulation(in.U8() & 0x0F);
    in.Skip(4);
    const uint16_t loadCount = in.U16Le();
    const uint32_t imageSector = in.U32Le();

    const uint64_t size = maker.starts_with(MakerPrefix())
                              ? uint64_t(std::max<int64_t>(ParseNumber(maker.substr(MakerPrefix().size())), 0))
                              : InferImageSize(disc, imageSector, emulation, loadCount);
    if (size == 0 || imageSector + SectorsFor(size) > disc.SectorCount())
        return std::nullopt;
    return BootImageLocation{imageSector, size};
}

} // namespace tolvane
