/*
 * Asks an optical drive about itself and its disc, and reads sectors from it. Most questions go
 * through Ask, which sends one command and hands back a buffer of fixed size, or through AskWhole,
 * which first learns the length of the answer; the callers then pick out fields by their byte
 * offsets. An empty optional means that there was no usable answer, which is not the same as a
 * "no". Bulk reads go through ReadSectors, which splits them into transfers. The count from
 * Transferred belongs to the last command, so it is checked before another is sent.
 */
#include "burn/device/mmc_queries.h"

#include "burn/device/cd_format.h"
#include "burn/device/cdb.h"
#include "burn/fs/sector_source.h"

#include <set>

namespace tolvane::mmc {
namespace {

// AskWhole writes the length here, so it suits only commands with their allocation length in bytes
// 7 and 8. MECHANISM STATUS and READ DISC STRUCTURE have it at 8 and go through Ask.
constexpr size_t kAllocationLengthAt = 7;
constexpr uint8_t kDataTrack = 0x04; // in the control nibble
constexpr size_t kMostWriteSpeeds = 21;

enum class TocFormat { Tracks = 0, Atip = 4, CdText = 5 };

// What the drive leaves out reads as zeros.
std::optional<LByteBuffer> Ask(DriveConnection& drive, std::string_view name, const Cdb& cdb, size_t size)
{
    LByteBuffer answer(size);
    // A short answer is still a success here. A caller for which a zero would be a plausible value
    // has to check Transferred itself.
    if (!drive.Send({.name = name, .cdb = cdb, .fromDrive = answer}))
        return std::nullopt;
    return answer;
}

// For an answer that begins with its length. Asking for more than there is upsets some bridges, so the header is
// read first.
std::optional<LByteBuffer> AskWhole(DriveConnection& drive, std::string_view name, Cdb cdb, size_t lengthSize,
                                    size_t headerSize)
{
    // Even, and within the 16 bits of the length field, so that rounding up below cannot overflow
    // it.
    constexpr size_t kLongestAnswer = 0xFFFC;
    const auto header = Ask(drive, name, cdb.U16(kAllocationLengthAt, headerSize), headerSize);
    if (!header)
        return std::nullopt;
    // The length does not count its own bytes: a table of contents that says 26 is 2 + 26 = 28
    // bytes long. The lower bound lets callers rely on a full header even if the drive reports
    // less.
    const size_t size = std::clamp(lengthSize + ByteReader(*header).BigEndian(lengthSize), headerSize, kLongestAnswer);
    const size_t evenSize = size + size % 2;
    // An odd length is rounded up for the transfer and cut back afterwards: 29 bytes are asked for
    // as 30, then resized to 29.
    auto answer = Ask(drive, name, cdb.U16(kAllocationLengthAt, evenSize), evenSize);
    if (answer)
        answer->resize(size);
    return answer;
}

std::optional<LByteBuffer> AskToc(DriveConnection& drive, TocFormat format)
{
    return AskWhole(drive, "READ TOC/PMA/ATIP", Cdb(0x43).U8(2, uint8_t(format)), 2, 4);
}

// Takes three bytes, minutes, seconds and frames, and leaves the reader after them. Sector 0 is at
// 00:02:00, so earlier times come out negative. Minutes and seconds are read in statements of
// their own because C++ does not fix the order of reads within one sum.
int32_t ReadTimeAsSectors(ByteReader& in)
{
    const int32_t minutes = in.U8();
    const int32_t seconds = in.U8();
    return (minutes * 60 + seconds) * cd::kSectorsPerSecond + in.U8() - cd::kPregap;
}

// MMC-5 6.7.2.4.
std::vector<int> AskPerformanceSpeeds(DriveConnection& drive)
{
    constexpr size_t kDescriptors = 32;
    constexpr size_t kDescriptorSize = 16;
    constexpr uint8_t kWriteSpeedType = 3;
    const Cdb cdb = Cdb(0xAC).U16(8, kDescriptors).U8(10, kWriteSpeedType);
    const LByteBuffer answer =
        Ask(drive, "GET PERFORMANCE", cdb, 8 + kDescriptors * kDescriptorSize).value_or(LByteBuffer());
    ByteReader in(answer);
    // The length counts from after itself. Two descriptors give 36, so the end is at 40, and the
    // loop takes those at 8 and 24. Without an answer the end is 0 and the loop does not run.
    const size_t end = std::min<size_t>(size_t{4} + in.U32Be(), answer.size());
    in.Skip(4);
    std::vector<int> speeds;
    while (in.Position() + kDescriptorSize <= end) {
        // The write speed is the last of the four 32-bit fields of a descriptor.
        in.Skip(12);
        speeds.push_back(int(in.U32Be()));
    }
    return speeds;
}

// The capabilities page of MMC-3 6.3.11, which is all that older CD recorders have.
std::vector<int> AskModePageSpeeds(DriveConnection& drive)
{
    const LByteBuffer page = ReadModePage(drive, 0x2A).value_or(LByteBuffer());
    ByteReader in(page);
    in.Seek(18);
    const int fastest = in.U16Be();
    in.Seek(30);
    std::vector<int> speeds;
    // Each entry has its speed in the low 16 bits and rotation control above them: 00011B90h gives
    // 1B90h, or 7056 kB/s. The count comes from the drive, so the loop also ends when the page
    // does.
    for (int count = in.U16Be(); count > 0 && in.Ok(); --count)
        speeds.push_back(int(in.U32Be() & 0xFFFF));
    // A page without a list still names one maximum speed, at byte 18.
    return speeds.empty() ? std::vector{fastest} : speeds;
}

// The size of the output must be a multiple of the sector size: a smaller remainder would give a
// count of 0, and the loop would not advance. A failure is placed at the first sector of its
// transfer, not at the bad one: with 16 sectors to a transfer, a read from 0 that trips over
// sector 20 reports 16. The transfers before it are already in the output.
ReadOutcome ReadSectors(DriveConnection& drive, std::string_view name, uint32_t sector, MutableByteSpan out,
                        size_t sectorSize, Cdb (*makeCdb)(uint32_t sector, size_t count))
{
    while (!out.empty()) {
        const size_t count = std::min(out.size(), kLongestTransfer) / sectorSize;
        const MutableByteSpan part = out.first(count * sectorSize);
        // A short transfer counts as a failure, since the rest of the part would not be data from
        // the disc.
        if (!drive.Send({.name = name, .cdb = makeCdb(sector, count), .fromDrive = part}) ||
            drive.Transferred() != part.size())
            return {.read = false, .failedSector = sector};
        out = out.subspan(part.size());
        sector += uint32_t(count);
    }
    return {};
}

} // namespace

// Needs all the given bits at once; with flags of 0, it only asks whether the feature is there.
bool Configuration::Has(Feature feature, uint8_t flags) const
{
    const auto found = features.find(feature);
    return found != features.end() && (found->second.flags & flags) == flags;
}

bool Configuration::IsCurrent(Feature feature) const
{
    return Has(feature) && features.at(feature).current;
}

bool TestUnitReady(DriveConnection& drive)
{
    return drive.Send({"TEST UNIT READY", Cdb(0x00)});
}

// MMC-5 5.2 and 6.5.
std::optional<Configuration> GetConfiguration(DriveConnection& drive)
{
    const auto answer = AskWhole(drive, "GET CONFIGURATION", Cdb(0x46), 4, 8);
    if (!answer)
        return std::nullopt;
    ByteReader in(*answer);
    in.Skip(6);
    Configuration configuration{in.U16Be()};
    while (in.Remaining() >= 4) {
        const auto feature = Feature(in.U16Be());
        const bool current = in.U8() & 0x01;
        // The sub-reader keeps a feature to its own data, so a malformed profile list cannot run
        // into the next feature.
        ByteReader data = in.Sub(in.U8());
        const ByteSpan bytes = data.Rest();
        // A profile takes four bytes with its number in the upper two: 00110100h gives 0011h.
        while (feature == Feature::ProfileList && data.Remaining() >= 4)
            configuration.profiles.push_back(uint16_t(data.U32Be() >> 16));
        // The first data byte doubles as the flags that Has tests. A feature without data gets 0.
        configuration.features[feature] = {current, bytes.empty() ? uint8_t{0} : bytes[0],
                                           LByteBuffer(bytes.begin(), bytes.end())};
    }
    return configuration;
}

// MMC-5 6.11.
std::optional<bool> IsTrayOpen(DriveConnection& drive)
{
    constexpr size_t kHeaderSize = 8;
    constexpr uint8_t kDoorOpen = 0x10;
    const auto answer = Ask(drive, "MECHANISM STATUS", Cdb(0xBD).U16(8, kHeaderSize), kHeaderSize);
    if (!answer)
        return std::nullopt;
    return ((*answer)[1] & kDoorOpen) != 0;
}

// MMC-5 6.6, polled.
std::optional<bool> IsDiscPresent(DriveConnection& drive)
{
    constexpr size_t kSize = 8; // the header and one event
    constexpr uint8_t kPolled = 0x01;
    constexpr uint8_t kMediaClass = 4;
    constexpr uint8_t kNoEventAvailable = 0x80;
    const Cdb cdb = Cdb(0x4A).U8(1, kPolled).U8(4, 1 << kMediaClass).U16(kAllocationLengthAt, kSize);
    const auto answer = Ask(drive, "GET EVENT STATUS NOTIFICATION", cdb, kSize);
    if (!answer)
        return std::nullopt;
    ByteReader in(*answer);
    const size_t length = in.U16Be();
    const uint8_t notification = in.U8();
    in.Skip(1); // the classes that the drive supports
    // The length counts the two header bytes after it and the four of the event, hence 6. A
    // notification of 04h passes; 84h says that there is no event, so the presence of a disc stays
    // unknown.
    if (length < 6 || (notification & kNoEventAvailable) || (notification & 0x07) != kMediaClass)
        return std::nullopt;
    in.Skip(1); // the event, which reading it has cleared
    constexpr uint8_t kMediaPresent = 0x02;
    return (in.U8() & kMediaPresent) != 0;
}

// MMC-5 6.22.3.1.
std::optional<DiscInformation> ReadDiscInformation(DriveConnection& drive)
{
    constexpr size_t kSize = 34;
    const auto answer = Ask(drive, "READ DISC INFORMATION", Cdb(0x51).U16(kAllocationLengthAt, kSize), kSize);
    if (!answer)
        return std::nullopt;
    const LByteBuffer& bytes = *answer;
    // The session and track numbers are split, with their high bytes further on: 1 in byte 11 and
    // 4 in byte 6 make track 260. Any background format state but 0 counts as started, whether it
    // is stopped, running or complete.
    return DiscInformation{.status = DiscInformation::Status(bytes[2] & 0x03),
                           .sessionCount = bytes[9] << 8 | bytes[4],
                           .lastTrack = bytes[11] << 8 | bytes[6],
                           .backgroundFormatStarted = (bytes[7] & 0x03) != 0,
                           .erasable = (bytes[2] & 0x10) != 0};
}

// MMC-5 6.27.3.
std::optional<TrackInformation> ReadTrackInformation(DriveConnection& drive, int track)
{
    constexpr size_t kSize = 28;
    constexpr uint8_t kByTrackNumber = 1;
    const Cdb cdb = Cdb(0x52).U8(1, kByTrackNumber).U32(2, track).U16(kAllocationLengthAt, kSize);
    const auto answer = Ask(drive, "READ TRACK INFORMATION", cdb, kSize);
    if (!answer)
        return std::nullopt;
    ByteReader in(*answer);
    in.Skip(5);
    TrackInformation information;
    const uint8_t control = in.U8();
    information.data = control & kDataTrack;
    // On a data track the same bits have another meaning, so they are not passed on as audio
    // control.
    information.audioControl = information.data ? 0 : control & cd::kAudioControlBits;
    information.blank = in.U8() & 0x40;
    const bool writable = in.U8() & 0x01;
    information.start = in.U32Be();
    // The address is read even if it is not valid, to keep the reader in step with the fields. It
    // is kept only if the drive vouches for it: MayWriteAgain tells by an empty one that the disc
    // has no such address.
    if (const uint32_t next = in.U32Be(); writable)
        information.nextWritable = next;
    information.freeSectors = in.U32Be();
    in.Skip(4); // the packet size
    information.size = in.U32Be();
    return information;
}

// MMC-5 6.24.3.
std::optional<FormatCapacities> ReadFormatCapacities(DriveConnection& drive)
{
    constexpr uint8_t kFormattedMedium = 2;
    // The header here is the 4-byte list header and the 8-byte descriptor of the current capacity,
    // so both can be counted on.
    const auto answer = AskWhole(drive, "READ FORMAT CAPACITIES", Cdb(0x23), 4, 12);
    if (!answer)
        return std::nullopt;
    ByteReader in(*answer);
    in.Skip(4);
    FormatCapacities capacities;
    capacities.sectors = in.U32Be();
    capacities.formatted = (in.U8() & 0x03) == kFormattedMedium;
    in.Skip(3);
    while (in.Remaining() >= 8)
        capacities.formats.push_back({in.U32Be(), uint8_t(in.U8() >> 2), in.U24Be()});
    return capacities;
}

std::optional<uint32_t> ReadCapacity(DriveConnection& drive)
{
    const auto answer = Ask(drive, "READ CAPACITY", Cdb(0x25), 8);
    if (!answer)
        return std::nullopt;
    // The drive gives the address of the last sector, so the count is one more: 299 means 300
    // sectors.
    return ByteReader(*answer).U32Be() + 1;
}

// MMC-5 6.26.3.6.
std::optional<Atip> ReadAtip(DriveConnection& drive)
{
    // The lead-in counts up to 100:00:00, where the time wraps around.
    constexpr int32_t kWrapAround = 100 * 60 * cd::kSectorsPerSecond;
    const LByteBuffer answer = AskToc(drive, TocFormat::Atip).value_or(LByteBuffer());
    ByteReader in(answer);
    in.Skip(8);
    // A lead-in at 97:26:00 is sector 438300 by the plain sum; less the 450000 of the wrap, it
    // starts at -11700.
    const int32_t leadIn = ReadTimeAsSectors(in) - kWrapAround;
    in.Skip(1);
    const int32_t leadOut = ReadTimeAsSectors(in);
    // The lead-in must start before the pregap and the lead-out after sector 0. An answer of zeros
    // fails the second test, as 00:00:00 is sector -150.
    if (!in.Ok() || leadIn >= -cd::kPregap || leadOut <= 0)
        return std::nullopt;
    return Atip{leadIn, uint32_t(leadOut)};
}

// MMC-5 6.26.3.2. The last entry is the lead-out.
std::optional<std::vector<TrackInformation>> ReadToc(DriveConnection& drive)
{
    const auto answer = AskToc(drive, TocFormat::Tracks);
    if (!answer)
        return std::nullopt;
    ByteReader in(*answer);
    in.Skip(4);
    std::vector<TrackInformation> tracks;
    while (in.Remaining() >= 8) {
        in.Skip(1);
        const uint8_t control = in.U8() & 0x0F;
        const bool data = control & kDataTrack;
        in.Skip(2);
        const uint32_t start = in.U32Be();
        // Each entry gives the one before it its size: starts of 0 and 15000 with the lead-out at
        // 40000 make 15000 and 25000. A gap between sessions therefore counts towards the track
        // before it. A start that goes backwards gives 0 instead of wrapping around.
        if (!tracks.empty())
            tracks.back().size = start - std::min(start, tracks.back().start);
        tracks.push_back(
            {.data = data, .audioControl = uint8_t(data ? 0 : control & cd::kAudioControlBits), .start = start});
    }
    // One track and the lead-out are the least that makes sense.
    if (tracks.size() < 2)
        return std::nullopt;
    tracks.pop_back();
    return tracks;
}

std::optional<LByteBuffer> ReadCdTextPacks(DriveConnection& drive)
{
    const auto answer = AskToc(drive, TocFormat::CdText);
    // Drops the header, which AskWhole guarantees to be there. A disc with a header and no packs
    // gives an empty buffer, not an empty optional.
    return answer ? std::optional(LByteBuffer(answer->begin() + 4, answer->end())) : std::nullopt;
}

std::vector<int> GetWriteSpeeds(DriveConnection& drive)
{
    std::vector<int> speeds = AskPerformanceSpeeds(drive);
    if (speeds.empty())
        speeds = AskModePageSpeeds(drive);
    std::erase_if(speeds, [](int speed) { return speed <= 0; });
    // Sorts the fastest first and merges duplicates, which are common because descriptors can
    // differ in other fields: 2822, 7056, 7056 becomes 7056, 2822. Cutting the list afterwards
    // thus loses the slowest.
    const std::set<int, std::greater<>> ordered(speeds.begin(), speeds.end());
    speeds.assign(ordered.begin(), ordered.end());
    speeds.resize(std::min(speeds.size(), kMostWriteSpeeds));
    return speeds;
}

// MMC-5 6.23.3.2.2.
bool HasDvdCopyProtection(DriveConnection& drive)
{
    constexpr size_t kSize = 8;
    constexpr uint8_t kCopyrightFormat = 1;
    const auto answer = Ask(drive, "READ DISC STRUCTURE", Cdb(0xAD).U8(7, kCopyrightFormat).U16(8, kSize), kSize);
    // False also stands for a drive that did not answer.
    return answer && (*answer)[4] != 0;
}

// MMC-3 6.3.11, the byte of write bits.
std::optional<WritableMedia> ReadWritableMedia(DriveConnection& drive)
{
    constexpr size_t kWriteBitsAt = 3;
    const std::optional<LByteBuffer> page = ReadModePage(drive, 0x2A);
    if (!page || page->size() <= kWriteBitsAt)
        return std::nullopt;
    const uint8_t bits = (*page)[kWriteBitsAt];
    return WritableMedia{.cdR = (bits & 0x01) != 0,
                         .cdRw = (bits & 0x02) != 0,
                         .dvdR = (bits & 0x10) != 0,
                         .dvdRam = (bits & 0x20) != 0};
}

// MMC-5 6.23.3.2.1.
std::optional<DvdPhysicalFormat> ReadDvdPhysicalFormat(DriveConnection& drive)
{
    constexpr size_t kSize = 8;
    constexpr uint8_t kPhysicalFormat = 0;
    const auto answer = Ask(drive, "READ DISC STRUCTURE", Cdb(0xAD).U8(7, kPhysicalFormat).U16(8, kSize), kSize);
    // Bytes 4 to 6 must really have arrived: the zeros of a short answer would pass for a DVD-ROM
    // with one layer.
    if (!answer || drive.Transferred() < 7)
        return std::nullopt;
    // The layer field holds the count less one. With 20h in both bytes, the book type is 2 and
    // there are two layers, which GetProfileOfDvd turns into profile 15h.
    return DvdPhysicalFormat{.bookType = uint8_t((*answer)[4] >> 4), .layers = ((*answer)[6] >> 5 & 0x03) + 1};
}

std::optional<LByteBuffer> ReadModePage(DriveConnection& drive, uint8_t page)
{
    const LByteBuffer answer = AskWhole(drive, "MODE SENSE", Cdb(0x5A).U8(2, page), 2, 8).value_or(LByteBuffer());
    ByteReader in(answer);
    in.Skip(6);
    in.Skip(in.U16Be()); // block descriptors, which only drives on a parallel SCSI bus send
    const ByteSpan rest = in.Rest();
    // The top two bits of the first byte are not part of the page code. The second byte counts
    // what follows it, so a page that says 50 needs 52 bytes; a truncated one is refused.
    if (rest.size() < 2 || (rest[0] & 0x3F) != page || rest.size() < size_t{2} + rest[1])
        return std::nullopt;
    // Starts at the page code, so the callers' offsets count from there, and its size is what
    // SetWriteParameters sends back.
    return LByteBuffer(rest.begin(), rest.begin() + 2 + rest[1]);
}

ReadOutcome ReadData(DriveConnection& drive, uint32_t firstSector, MutableByteSpan out)
{
    return ReadSectors(drive, "READ", firstSector, out, kSectorSize,
                       [](uint32_t sector, size_t count) { return Cdb(0x28).U32(2, sector).U16(7, count); });
}

// MMC-5 6.18, with the formatted Q sub-channel after each sector. A sector of another mode (a catalogue number or an
// ISRC) takes the place of a position now and then, but never in two sectors running. Such a sector tells nothing of
// its own place: it is taken to run on from the sector before it, so that a boundary right after it is found where it
// is, and one on it a sector late. Sector 0 has none before it, and takes the position of the one after.
std::optional<SubChannelPosition> ReadSubChannelPosition(DriveConnection& drive, uint32_t sector)
{
    constexpr uint8_t kExpectAudio = 0x04;
    constexpr uint8_t kUserData = 0x10;
    constexpr uint8_t kFormattedQ = 0x02;
    constexpr size_t kQSize = 16;
    constexpr size_t kSectors = 3;
    constexpr size_t kBlockSize = cd::kAudioSectorSize + kQSize;
    // Two decimal digits in a byte: 12h is 12. The AAh of a lead-out becomes 110, beyond any real
    // track number.
    const auto fromBcd = [](uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); };
    const uint32_t first = sector > 0 ? sector - 1 : 0;
    const Cdb cdb = Cdb(0xBE).U8(1, kExpectAudio).U32(2, first).U24(6, kSectors).U8(9, kUserData).U8(10, kFormattedQ);
    LByteBuffer blocks(kSectors * kBlockSize);
    // All three sectors must arrive, even though one may be enough for the answer.
    if (!drive.Send({.name = "READ CD", .cdb = cdb, .fromDrive = blocks}) || drive.Transferred() != blocks.size())
        return std::nullopt;
    // The sector itself, then the one before it, then the one after.
    constexpr std::array<size_t, kSectors> kAfterOne{1, 0, 2};
    constexpr std::array<size_t, kSectors> kFromZero{0, 1, 2};
    // For sector 100, the blocks are 99, 100 and 101, and they are tried as 100, 99, 101.
    for (const size_t i : first < sector ? kAfterOne : kFromZero) {
        const ByteSpan q = ByteSpan(blocks).subspan(i * kBlockSize + cd::kAudioSectorSize, kQSize);
        // The low nibble tells the mode of the Q data; 1 is a position, with the track and index
        // in the next two bytes.
        if ((q[0] & 0x0F) == 1)
            return SubChannelPosition{fromBcd(q[1]), fromBcd(q[2])};
    }
    return std::nullopt;
}

namespace {

// MMC-5 6.29, the catalogue number (format 02h) or the ISRC of a track (format 03h): a flag that says whether the disc
// has one, and its characters.
std::string AskSubChannelCode(DriveConnection& drive, uint8_t format, uint8_t track, size_t length)
{
    constexpr size_t kSize = 24;
    constexpr uint8_t kSubQ = 0x40;
    constexpr uint8_t kValid = 0x80;
    const auto answer =
        Ask(drive, "READ SUB-CHANNEL", Cdb(0x42).U8(2, kSubQ).U8(3, format).U8(6, track).U16(7, kSize), kSize);
    // The characters start at byte 9, right after the flag. Without the check of the count,
    // missing ones would come back as zero bytes. No answer and no code both give an empty string.
    if (!answer || drive.Transferred() < 9 + length || (*answer)[4] != format || !((*answer)[8] & kValid))
        return {};
    return std::string(AsText(ByteSpan(*answer).subspan(9, length)));
}

} // namespace

std::string ReadCatalogueNumber(DriveConnection& drive)
{
    constexpr size_t kDigits = 13;
    std::string number = AskSubChannelCode(drive, 0x02, 0, kDigits);
    // An empty string passes the test for digits but fails the second one, as does a number of
    // zeros alone, which counts as none.
    const bool valid = std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; }) &&
                       number.find_first_not_of('0') != std::string::npos;
    return valid ? number : std::string();
}

std::string ReadIsrc(DriveConnection& drive, int track)
{
    constexpr size_t kCharacters = 12;
    std::string code = AskSubChannelCode(drive, 0x03, uint8_t(track), kCharacters);
    return IsValidIsrc(code) ? code : std::string();
}

bool IsValidIsrc(std::string_view code)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto letterOrDigit = [&](char c) { return digit(c) || (c >= 'A' && c <= 'Z'); };
    // The size is tested first because the iterators need five characters to step over.
    // USABC1234567 passes; lower case and the hyphens of the printed form do not.
    return code.size() == 12 && std::all_of(code.begin(), code.begin() + 5, letterOrDigit) &&
           std::all_of(code.begin() + 5, code.end(), digit);
}

ReadOutcome ReadAudio(DriveConnection& drive, uint32_t firstSector, MutableByteSpan out)
{
    constexpr uint8_t kExpectAudio = 0x04;
    constexpr uint8_t kUserData = 0x10;
    // The lambda must not capture anything, since ReadSectors takes a plain function pointer.
    return ReadSectors(drive, "READ CD", firstSector, out, cd::kAudioSectorSize, [](uint32_t sector, size_t count) {
        return Cdb(0xBE).U8(1, kExpectAudio).U32(2, sector).U24(6, count).U8(9, kUserData);
    });
}

} // namespace tolvane::mmc
