/*
 * Finds the label of a volume by asking UDF, Joliet and the primary descriptor of ISO 9660 in
 * turn. Each of the three readers fetches its own sectors from the source and gives an empty
 * string when its structure is absent. The first label that is more than white space wins.
 */
#include "burn/fs/disc_image_reader.h"

#include "base/encoding.h"
#include "burn/fs/iso9660.h"
#include "burn/fs/udf_fields.h"

namespace tolvane {
namespace {

// The length of a sequence comes from the disc, and a damaged one could claim two million sectors.
constexpr uint32_t kLongestSequence = 64; // sectors

std::string ReadLogicalVolumeLabel(SectorSource& source, uint64_t firstSector, uint64_t size)
{
    for (uint32_t i = 0; i < std::min<uint64_t>(SectorsFor(size), kLongestSequence); ++i) {
        const LByteBuffer descriptor = ReadSector(source, firstSector + i);
        ByteReader in(descriptor);
        const std::optional<udf::TagId> id = udf::ReadTag(in);
        if (!id || id == udf::TagId::Terminator)
            break;
        if (id == udf::TagId::LogicalVolume) {
            // Between the tag and the label lie the descriptor's sequence number, of 4 bytes, and
            // its character set.
            in.Skip(4 + udf::kCharacterSetSize);
            return udf::ReadDString(in, udf::kLogicalVolumeIdentifierSize);
        }
    }
    return {};
}

std::string ReadUdfLabel(SectorSource& source)
{
    const LByteBuffer anchor = ReadSector(source, udf::kAnchorSector);
    ByteReader in(anchor);
    if (udf::ReadTag(in) != udf::TagId::Anchor)
        return {};
    std::string label;
    // The anchor holds two extents one after the other, each a length and then a sector. The
    // reader keeps its place between rounds, so the second round reads the reserve.
    for (int i = 0; i < 2 && label.empty(); ++i) { // the main sequence, then the reserve
        // Read in a statement of its own, since the order in which arguments are evaluated is not
        // fixed.
        const uint32_t size = in.U32Le();
        label = ReadLogicalVolumeLabel(source, in.U32Le(), size);
    }
    return label;
}

ByteSpan VolumeIdentifier(ByteSpan descriptor)
{
    return descriptor.subspan(iso9660::kVolumeIdentifierOffset, iso9660::kVolumeIdentifierSize);
}

std::string ReadJolietLabel(SectorSource& source)
{
    for (const LByteBuffer& descriptor : iso9660::ReadDescriptors(source, iso9660::DescriptorType::Supplementary)) {
        // A supplementary descriptor without this escape sequence is not Joliet's, and its label
        // may be in another encoding.
        if (AsText(descriptor).substr(iso9660::kEscapeSequencesOffset).starts_with("%/")) // any level of UCS-2
            return Utf16ToUtf8(VolumeIdentifier(descriptor), std::endian::big);
    }
    return {};
}

std::string ReadPrimaryLabel(SectorSource& source)
{
    const auto descriptors = iso9660::ReadDescriptors(source, iso9660::DescriptorType::Primary);
    if (descriptors.empty())
        return {};
    // Many programs put more than the allowed characters here.
    ByteReader field(VolumeIdentifier(descriptors.front()));
    return UnicodeToUtf8(Utf8ToUnicode(field.ZeroPaddedText(field.Size())));
}

} // namespace

// `m_file` must be declared before `m_source`, which is initialized from it. When the file does
// not open, both are null and GetVolumeLabel() gives an empty string.
LDiscImageReader::LDiscImageReader(const std::string& path) : m_file(OpenImageFile(path).source), m_source(m_file.get())
{}

LDiscImageReader::LDiscImageReader(SectorSource& source) : m_source(&source) {}

std::string LDiscImageReader::GetVolumeLabel() const
{
    if (!m_source)
        return {};
    for (const auto read : {ReadUdfLabel, ReadJolietLabel, ReadPrimaryLabel}) {
        if (std::string label(Trim(read(*m_source))); !label.empty())
            return label;
    }
    return {};
}

} // namespace tolvane
