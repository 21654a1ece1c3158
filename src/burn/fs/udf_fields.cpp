/*
 * Lays down and reads back the fields that UDF descriptors share. Begin writes a tag whose
 * checksum, CRC and CRC length are still zero, the caller appends the body, and End patches the
 * three. The writer remembers a single start, so one descriptor must be ended before the next
 * begins. ReadTag and ReadDString take such fields apart again.
 */
#include "burn/fs/udf_fields.h"

#include "base/encoding.h"
#include "base/product.h"
#include "burn/crc16.h"
#include "burn/fs/disc_names.h"

#include <array>
#include <numeric>

namespace tolvane::udf {
namespace {

constexpr size_t kChecksumOffset = 4;
constexpr size_t kCrcOffset = 8;
constexpr size_t kCrcLengthOffset = 10;
constexpr size_t kIdentifierNameSize = 23;
constexpr size_t kIdentifierSuffixSize = 8;

constexpr char kEightBitCharacters = 8;
constexpr char kSixteenBitCharacters = 16;

// The years 1 to 9999.
constexpr LDateTime kEarliestTime = -62'135'596'800;
constexpr LDateTime kLatestTime = 253'402'300'799;

// Adds up the tag's bytes modulo 256 without the checksum's own, so the result is the same before
// and after that byte is filled in.
uint8_t TagChecksum(ByteSpan tag)
{
    return uint8_t(std::accumulate(tag.begin(), tag.end(), 0) - tag[kChecksumOffset]);
}

} // namespace

void DescriptorWriter::Begin(TagId id, uint32_t location)
{
    m_start = Position();
    U16Le(uint16_t(id));
    U16Le(m_revision == UdfRevision::V102 ? 2 : 3); // the edition of ECMA-167
    Zeros(2);                                       // checksum
    U16Le(1);                                       // serial number
    Zeros(4);                                       // CRC and its length
    U32Le(location);
}

void DescriptorWriter::End()
{
    const ByteSpan body = Data().subspan(m_start + kTagSize);
    PatchU16Le(m_start + kCrcOffset, Crc16V41(body));
    PatchU16Le(m_start + kCrcLengthOffset, body.size());
    // This comes last because the checksum covers the CRC and the length patched just before it.
    PatchU8(m_start + kChecksumOffset, TagChecksum(Data().subspan(m_start, kTagSize)));
}

void DescriptorWriter::Terminator(uint32_t location)
{
    Begin(TagId::Terminator, location);
    Zeros(496);
    End();
}

void DescriptorWriter::CharacterSet()
{
    U8(0); // CS0
    PaddedText("OSTA Compressed Unicode", kCharacterSetSize - 1);
}

// The last byte holds the length. An empty text is all zeros.
void DescriptorWriter::DString(std::string_view text, size_t size)
{
    const std::u16string units = Utf8ToUtf16(text);
    // One byte goes to the compression code in front and one to the length at the end: a field of
    // 32 bytes takes 30 Latin-1 characters, or 15 of two bytes, and either way records the length
    // 31.
    const size_t room = (size - 2) / (IsLatin1(units) ? 1 : 2);
    const std::string compressed = units.empty() ? "" : CompressName(CutUtf16(units, room));
    PaddedText(compressed, size - 1);
    U8(compressed.size());
}

void DescriptorWriter::Timestamp(LDateTime time)
{
    constexpr uint16_t kLocalTimeAtUtc = 0x1000;
    const CalendarTime utc = ToUtcTime(std::clamp(time, kEarliestTime, kLatestTime));
    U16Le(kLocalTimeAtUtc);
    U16Le(utc.year);
    for (const int field : {utc.month, utc.day, utc.hour, utc.minute, utc.second})
        U8(field);
    Zeros(3); // fractions of a second
}

void DescriptorWriter::PlainIdentifier(std::string_view name)
{
    U8(0); // flags
    PaddedText(name, kIdentifierNameSize + kIdentifierSuffixSize);
}

void DescriptorWriter::UdfIdentifier(std::string_view name)
{
    PlainIdentifier(name);
    // The revision fills the first two of the eight suffix bytes that PlainIdentifier has just
    // written.
    PatchU16Le(Position() - kIdentifierSuffixSize, uint16_t(m_revision));
}

void DescriptorWriter::DomainIdentifier()
{
    constexpr uint8_t kHardAndSoftWriteProtect = 0x03;
    UdfIdentifier("*OSTA UDF Compliant");
    PatchU8(Position() - kIdentifierSuffixSize + 2, kHardAndSoftWriteProtect);
}

void DescriptorWriter::ImplementationIdentifier()
{
    PlainIdentifier("*" + std::string(kProductName));
}

void DescriptorWriter::Extent(uint64_t size, uint32_t location)
{
    // The top two bits of the size hold the extent's type, so a size must stay below 2^30 to mean
    // recorded data.
    U32Le(size);
    U32Le(location);
}

void DescriptorWriter::LongExtent(uint64_t size, uint32_t block, uint16_t partition, uint32_t uniqueId)
{
    Extent(size, block);
    U16Le(partition);
    U16Le(0);                                              // flags
    U32Le(m_revision == UdfRevision::V102 ? 0 : uniqueId); // the field came with later revisions
}

std::string CompressName(std::u16string_view name)
{
    const bool wide = !IsLatin1(name);
    return (wide ? kSixteenBitCharacters : kEightBitCharacters) + PackUnits(name, wide);
}

std::optional<TagId> ReadTag(ByteReader& in)
{
    const ByteSpan tag = in.Bytes(kTagSize);
    // An all-zero tag passes, as its sum is 0 too, and comes back as an id that no enumerator has.
    if (!in.Ok() || TagChecksum(tag) != tag[kChecksumOffset])
        return std::nullopt;
    return TagId(ByteReader(tag).U16Le());
}

std::string ReadDString(ByteReader& in, size_t size)
{
    const ByteSpan field = in.Bytes(size - 1);
    // A stated length beyond the field is cut to it: with a size of 32, a length of 200 reads 31
    // bytes.
    ByteReader text(field.first(std::min<size_t>(in.U8(), field.size())));
    const uint8_t compression = text.U8();
    if (compression == kSixteenBitCharacters)
        return Utf16ToUtf8(text.Rest(), std::endian::big);
    return compression == kEightBitCharacters ? Latin1ToUtf8(text.ZeroPaddedText(text.Remaining())) : "";
}

} // namespace tolvane::udf
