// The tags and the field types that all descriptors of UDF are made of (ECMA-167 1/7 and 3/7, OSTA UDF 2.1).
#pragma once

#include "base/bytes.h"
#include "base/date_time.h"
#include "burn/compilation_type.h"

#include <optional>
#include <string>

namespace tolvane::udf {

inline constexpr uint32_t kAnchorSector = 256;
inline constexpr size_t kTagSize = 16;
inline constexpr size_t kCharacterSetSize = 64;
inline constexpr size_t kLogicalVolumeIdentifierSize = 128;

enum class TagId {
    PrimaryVolume = 1,
    Anchor = 2,
    ImplementationUse = 4,
    Partition = 5,
    LogicalVolume = 6,
    UnallocatedSpace = 7,
    Terminator = 8,
    Integrity = 9,
    FileSet = 256,
    FileIdentifier = 257,
    FileEntry = 261,
    ExtendedFileEntry = 266,
};

// A ByteWriter that knows the fields, and the revision that they are written for.
class DescriptorWriter : public ByteWriter {
public:
    explicit DescriptorWriter(UdfRevision revision) : m_revision(revision) {}

    // What is written between the two is the descriptor's body. The location is its own sector or block.
    void Begin(TagId id, uint32_t location);
    void End();

    // A whole descriptor that ends a sequence.
    void Terminator(uint32_t location);

    void CharacterSet();
    void DString(std::string_view text, size_t size);
    void Timestamp(LDateTime time);

    // Entity identifiers, with their kinds of suffix.
    void PlainIdentifier(std::string_view name);
    void UdfIdentifier(std::string_view name);
    void DomainIdentifier();
    void ImplementationIdentifier();

    // Both extent_ad and short_ad.
    void Extent(uint64_t size, uint32_t location);
    void LongExtent(uint64_t size, uint32_t block, uint16_t partition, uint32_t uniqueId = 0);

private:
    UdfRevision m_revision;
    size_t m_start = 0;
};

// OSTA compressed Unicode: one byte for each character where that is enough, else two.
std::string CompressName(std::u16string_view name);

// Nothing when the tag's checksum is wrong.
std::optional<TagId> ReadTag(ByteReader& in);
std::string ReadDString(ByteReader& in, size_t size);

} // namespace tolvane::udf
