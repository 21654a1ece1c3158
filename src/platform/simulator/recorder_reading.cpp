#include "platform/simulator/recorder.h"

#include "base/bits.h"

namespace tolvane::simulator {
namespace {

constexpr uint8_t kDataTrackBit = 0x04;
constexpr uint32_t kInvisibleTrack = 0xFF;

constexpr uint16_t kRandomWritable = 0x0020;
constexpr uint16_t kBdWrite = 0x0041;

// Features with a byte of flags, and the media that need them. A drive that writes any of the media has the feature;
// it sets the flag of each one that it writes, and a flag of 0 goes with every drive that has the feature.
struct FlagFeature {
    uint16_t code;
    uint8_t flags;
    std::array<std::pair<std::string_view, uint8_t>, 3> media;
};

constexpr FlagFeature kFlagFeatures[] = {
    {0x2A, 0x00, {{{"DVD+RW", 0x01}}}},
    {0x2B, 0x00, {{{"DVD+R", 0x01}}}},
    {0x2D, 0x40, {{{"CD-R", 0x00}, {"CD-RW", 0x02}}}}, // CD Track at Once: buffer protection, CD-RW
    {0x2E, 0x61, {{{"CD-R", 0x00}, {"CD-RW", 0x02}}}}, // CD Mastering: also Session-At-Once, R-W
    {0x2F, 0x40, {{{"DVD-R", 0x00}, {"DVD-RW", 0x02}, {"DVD-R DL", 0x08}}}}, // DVD-R/-RW Write
    {0x3A, 0x00, {{{"DVD+RW DL", 0x01}}}},
    {0x3B, 0x00, {{{"DVD+R DL", 0x01}}}},
};

void WriteTime(ByteWriter& out, int32_t address)
{
    constexpr int32_t kHundredMinutes = 100 * 60 * kBlocksPerSecond;
    const int32_t blocks = (address + kTwoSeconds + kHundredMinutes) % kHundredMinutes;
    out.U8(blocks / kBlocksPerSecond / 60);
    out.U8(blocks / kBlocksPerSecond % 60);
    out.U8(blocks % kBlocksPerSecond);
}

// Mode 1 of the Q sub-channel, with the control bits of the track.
void WriteTocEntry(ByteWriter& out, size_t number, const Track& track, int32_t address)
{
    out.U8(0);
    out.U8(0x10 | (track.audio ? track.control : kDataTrackBit));
    out.U8(number);
    out.U8(0);
    out.U32Be(uint32_t(address));
}

void WriteToc(ByteWriter& out, const Disc& disc)
{
    const std::vector<Track>& tracks = disc.Tracks();
    out.U8(1);
    out.U8(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i)
        WriteTocEntry(out, i + 1, tracks[i], tracks[i].start);
    WriteTocEntry(out, 0xAA, {.audio = tracks.back().audio}, disc.LeadOut());
}

void WriteAtip(ByteWriter& out, const Disc& disc)
{
    out.PadTo(8);
    WriteTime(out, kLeadInStart);
    out.U8(0);
    WriteTime(out, disc.Capacity());
    out.PadTo(28);
}

// MMC-5 6.23.3.2.1.
uint8_t BookType(const MediumKind& kind)
{
    constexpr std::pair<uint16_t, uint8_t> kBooks[] = {
        {0x10, 0x0}, {0x12, 0x1}, {0x11, 0x2}, {0x15, 0x2}, {0x13, 0x3}, {0x14, 0x3}, {0x50, 0x4},
        {0x52, 0x5}, {0x51, 0x6}, {0x1A, 0x9}, {0x1B, 0xA}, {0x2A, 0xD}, {0x2B, 0xE},
    };
    const auto* found = std::ranges::find(kBooks, kind.profile, &std::pair<uint16_t, uint8_t>::first);
    return found != std::end(kBooks) ? found->second : 0;
}

std::vector<uint32_t> WriteSpeeds(const MediumKind& kind)
{
    if (kind.IsCd())
        return {8467, 5645, 2822, 1411};
    if (kind.IsDvd())
        return {22160, 11080, 5540};
    return {26970, 17980, 8990};
}

} // namespace

bool Recorder::IsAppendable() const
{
    const Family family = m_disc->Kind().family;
    return family != Family::ReadOnly && !m_disc->Kind().IsOverwritable() && !m_disc->IsFinished();
}

int32_t Recorder::NextTrackStart() const
{
    return m_disc->LeadOut() + (m_disc->Kind().IsCd() && !m_disc->Tracks().empty() ? kTwoSeconds : 0);
}

void Recorder::AddFeatures(ByteWriter& out) const
{
    // The profile list, persistent and current. The drive reads every kind of disc, and writes those that its
    // features say.
    out.U24Be(0x000003);
    const size_t lengthAt = out.Position();
    out.U8(0);
    for (const MediumKind& kind : AllMediumKinds()) {
        out.U16Be(kind.profile);
        out.U16Le(m_disc && &m_disc->Kind() == &kind);
    }
    out.PatchU8(lengthAt, out.Position() - lengthAt - 1);

    const bool loaded = m_disc.has_value();
    for (const FlagFeature& feature : kFlagFeatures) {
        uint8_t flags = feature.flags;
        bool listed = false;
        bool current = false;
        for (const auto& [medium, flag] : feature.media) {
            if (medium.empty() || !CanWrite(*FindMediumKind(medium)))
                continue;
            listed = true;
            flags |= flag;
            current = current || (loaded && m_disc->Kind().name == medium);
        }
        if (!listed)
            continue;
        out.U16Be(feature.code);
        out.U8(current);
        out.U8(4);
        out.U32Le(flags);
    }

    // DVD-RAM, HD DVD-RAM and BD-RE are random writable, and the feature is current when such a disc can be written.
    const auto randomWritable = [this](const MediumKind& kind) {
        return kind.family == Family::RandomAccess && CanWrite(kind);
    };
    if (std::ranges::any_of(AllMediumKinds(), randomWritable)) {
        const bool current = loaded && randomWritable(m_disc->Kind());
        out.U16Be(kRandomWritable);
        out.U8(current);
        out.U8(12);
        out.U32Be(current ? uint32_t(m_disc->Capacity() - 1) : 0); // the last address
        out.U32Be(kDataBlock);
        out.U16Be(m_disc && m_disc->Kind().name == "BD-RE" ? 32 : 16); // the blocking
        out.U16Be(0);
    }

    // A bitmap of the versions that the drive writes, for each of four classes of BD-RE and then of BD-R.
    const bool rewrites = CanWrite(*FindMediumKind("BD-RE"));
    const bool records = CanWrite(*FindMediumKind("BD-R"));
    if (rewrites || records) {
        out.U16Be(kBdWrite);
        out.U8(loaded && m_disc->Kind().name.starts_with("BD-R"));
        out.U8(20);
        out.Zeros(4);
        out.U16Be(rewrites ? 0x0004 : 0);
        out.Zeros(6);
        out.U16Be(records ? 0x0002 : 0);
        out.Zeros(6);
    }
    if (m_disc && m_disc->IsProtected() && m_disc->Kind().name == "BD-ROM") {
        out.U32Be(0x010D'01'04); // AACS, current
        out.Zeros(4);
    }
}

// MMC-5 6.6: polled, and of the media class alone.
ScsiSense Recorder::GetEventStatusNotification()
{
    constexpr uint8_t kPolled = 0x01;
    constexpr uint8_t kMediaClass = 4;
    constexpr uint8_t kNoEventAvailable = 0x80;
    constexpr uint8_t kNoChange = 0;
    constexpr uint8_t kNewMedia = 2;
    constexpr uint8_t kMediaRemoval = 3;
    if (!(Field(1, 1) & kPolled))
        return kInvalidFieldInCdb;
    ByteWriter out;
    if (!(Field(4, 1) & (1 << kMediaClass))) {
        out.U16Be(2);
        out.U8(kNoEventAvailable);
        out.U8(1 << kMediaClass);
        return Reply(out, Field(7, 2));
    }
    const std::string disc = m_folder.DescribeLoadedDisc();
    const uint8_t event = disc == m_announcedDisc ? kNoChange : disc.empty() ? kMediaRemoval : kNewMedia;
    m_announcedDisc = disc;
    out.U16Be(6);
    out.U8(kMediaClass);
    out.U8(1 << kMediaClass);
    out.U8(event);
    out.U8((disc.empty() ? 0x00 : 0x02) | (m_folder.IsTrayOpen() ? 0x01 : 0x00)); // media present, tray open
    out.U16Be(0);                                                                 // no changer slots
    return Reply(out, Field(7, 2));
}

// MMC-5 6.11. A drive without a changer has no slot table.
ScsiSense Recorder::MechanismStatus()
{
    constexpr uint8_t kIdle = 0;
    constexpr uint8_t kDoorOpen = 0x10;
    ByteWriter out;
    out.U8(0); // no fault, no changer, the only slot
    out.U8(kIdle << 5 | (m_folder.IsTrayOpen() ? kDoorOpen : 0));
    out.Zeros(3); // the current block, which MMC-5 has made obsolete
    out.U8(0);    // slots
    out.U16Be(0); // the length of the slot table
    return Reply(out, Field(8, 2));
}

ScsiSense Recorder::GetConfiguration()
{
    if (Field(1, 3) != 0)
        return kInvalidFieldInCdb;
    ByteWriter out;
    out.Zeros(6);
    out.U16Be(m_disc ? m_disc->Kind().profile : 0);
    AddFeatures(out);
    out.PatchU32Be(0, out.Size() - 4);
    return Reply(out, Field(7, 2));
}

ScsiSense Recorder::GetPerformance()
{
    constexpr uint32_t kWriteSpeedType = 3;
    if (Field(10, 1) != kWriteSpeedType)
        return kInvalidFieldInCdb;
    ByteWriter out;
    out.Zeros(8);
    for (const uint32_t speed : CanWrite(m_disc->Kind()) ? WriteSpeeds(m_disc->Kind()) : std::vector<uint32_t>()) {
        out.Zeros(4);
        out.U32Be(uint32_t(m_disc->Capacity() - 1));
        out.U32Be(speed);
        out.U32Be(speed);
    }
    out.PatchU32Be(0, out.Size() - 4);
    return Reply(out, 8 + 16 * Field(8, 2));
}

ScsiSense Recorder::ReadDiscInformation()
{
    const MediumKind& kind = m_disc->Kind();
    const bool finished = m_disc->IsFinished();
    const bool empty = m_disc->Tracks().empty() && !m_recording;
    const size_t lastTrack = m_disc->Tracks().size() + (finished ? 0 : 1);
    ByteWriter out;
    out.U16Be(32);
    out.U8((kind.rewritable ? 0x10 : 0) | (finished ? 0x0E : empty ? 0x00 : 0x05)); // last session, and disc
    out.U8(1);                                                                      // the first track
    out.U8(m_disc->SessionCount());
    out.U8(m_disc->SessionCount() > 1 ? m_disc->Tracks().size() : 1); // the last session's first track
    out.U8(lastTrack);
    out.U8(kind.family == Family::DvdPlusRw && m_disc->IsFormatted() ? 3 : 0); // background format
    out.PadTo(16);
    if (kind.family == Family::Cd && !finished) {
        out.U8(0);
        WriteTime(out, kLeadInStart);
        out.U8(0);
        WriteTime(out, m_disc->Capacity());
    } else {
        out.Fill(8, 0xFF);
    }
    out.PadTo(34);
    return Reply(out, Field(7, 2));
}

ScsiSense Recorder::ReadTrackInformation()
{
    const std::vector<Track>& tracks = m_disc->Tracks();
    const uint32_t number = Field(2, 4) == kInvisibleTrack ? uint32_t(tracks.size() + 1) : Field(2, 4);
    const bool recorded = number >= 1 && number <= tracks.size();
    const bool open = number == tracks.size() + 1 && IsAppendable();
    if ((Field(1, 1) & 0x03) != 1 || (!recorded && !open))
        return kInvalidFieldInCdb;

    Track track = recorded ? tracks[number - 1] : Track{.start = NextTrackStart()};
    track.length = recorded ? track.length + m_disc->RunOut(track) : std::max(0, m_disc->Capacity() - track.start);
    const int32_t next = m_recording ? m_recording->next : track.start;
    ByteWriter out;
    out.U16Be(34);
    out.U8(number);
    out.U16Le(1); // the session
    out.U8(track.audio ? track.control : kDataTrackBit);
    out.U8(open && next == track.start ? 0x4F : 0x01); // blank, or mode 1
    out.U8(open);                                      // the next writable address is valid
    out.U32Be(uint32_t(track.start));
    out.U32Be(open ? uint32_t(next) : 0);
    out.U32Be(open ? uint32_t(std::max(0, track.End() - next)) : 0);
    out.U32Be(0); // the packet size
    out.U32Be(uint32_t(track.length));
    out.PadTo(36);
    return Reply(out, Field(7, 2));
}

ScsiSense Recorder::ReadFormatCapacities()
{
    const MediumKind& kind = m_disc->Kind();
    const bool formatted = !m_disc->Tracks().empty();
    // Before formatting, a disc with spare areas counts them too.
    const int32_t spares = kind.family == Family::RandomAccess ? m_disc->Capacity() / 32 : 0;
    ByteWriter out;
    out.Zeros(4);
    out.U32Be(uint32_t(formatted ? m_disc->LeadOut() : m_disc->Capacity() + spares));
    out.U8(formatted ? 2 : 1);
    out.U24Be(kDataBlock);
    if (kind.rewritable) {
        const FormatType format = FormatTypeOf(kind.family);
        out.U32Be(uint32_t(m_disc->Capacity()));
        out.U8(uint8_t(format.type << 2));
        out.U24Be(format.parameter);
    }
    out.PatchU8(3, out.Size() - 4);
    return Reply(out, Field(7, 2));
}

ScsiSense Recorder::ReadDiscStructure()
{
    constexpr uint32_t kPhysicalFormat = 0;
    constexpr uint32_t kCopyrightFormat = 1;
    const uint32_t format = Field(7, 1);
    if (!m_disc->Kind().IsDvd() || Field(1, 1) != 0 || (format != kPhysicalFormat && format != kCopyrightFormat))
        return kInvalidFieldInCdb;
    ByteWriter out;
    if (format == kPhysicalFormat) {
        const MediumKind& kind = m_disc->Kind();
        out.U32Be(2050 << 16);
        out.U8(BookType(kind) << 4);
        out.U8(0x0F); // 120 mm, no maximum rate
        out.U8((kind.name.ends_with(" DL") ? 1 << 5 : 0) | (kind.family == Family::ReadOnly ? 0x01 : 0x02));
        out.PadTo(4 + 2048);
    } else {
        out.U32Be(6 << 16);
        out.U32Le(m_disc->IsProtected());
    }
    return Reply(out, Field(8, 2));
}

// MMC-3 6.3.11, the capabilities page of drives from before GET CONFIGURATION. The drive reads everything, and
// lists the speeds at which it writes the disc that is loaded.
ScsiSense Recorder::SenseCapabilities()
{
    constexpr size_t kHeaderSize = 8;
    constexpr size_t kPageSize = 32;
    const auto writes = [this](std::string_view medium) { return CanWrite(*FindMediumKind(medium)); };
    const std::vector<uint32_t> speeds =
        m_disc && CanWrite(m_disc->Kind()) ? WriteSpeeds(m_disc->Kind()) : std::vector<uint32_t>();
    ByteWriter out;
    out.U16Be(uint16_t(kHeaderSize - 2 + kPageSize + 4 * speeds.size()));
    out.PadTo(kHeaderSize);
    out.U8(0x2A);
    out.U8(uint8_t(kPageSize - 2 + 4 * speeds.size()));
    out.U8(0x3B); // reads CD-R, CD-RW, DVD-ROM, DVD-R and DVD-RAM
    out.U8((writes("CD-R") ? 0x01 : 0) | (writes("CD-RW") ? 0x02 : 0) | (writes("DVD-R") ? 0x10 : 0) |
           (writes("DVD-RAM") ? 0x20 : 0));
    out.U8(0x71); // multi-session, mode 2 form 1 and 2
    out.U8(0x01); // CD-DA commands
    out.U8(0x29); // a tray that locks and ejects
    out.PadTo(kHeaderSize + 18);
    out.U16Be(speeds.empty() ? 0 : uint16_t(speeds.front()));
    out.PadTo(kHeaderSize + 28);
    out.U16Be(speeds.empty() ? 0 : uint16_t(speeds.front()));
    out.U16Be(uint16_t(speeds.size()));
    for (const uint32_t speed : speeds) {
        out.U16Be(0);
        out.U16Be(uint16_t(speed));
    }
    return Reply(out, Field(7, 2));
}

ScsiSense Recorder::ReadCapacity()
{
    ByteWriter out;
    out.U32Be(uint32_t(std::max(0, m_disc->LeadOut() - 1)));
    out.U32Be(kDataBlock);
    return Reply(out, out.Size());
}

ScsiSense Recorder::ReadToc()
{
    const uint32_t format = Field(2, 1);
    ByteWriter out;
    out.U16Be(0);
    if (format == 0 && Field(1, 1) == 0 && Field(6, 1) <= 1 && m_disc->IsFinished()) {
        WriteToc(out, *m_disc);
    } else if (format == 4 && m_disc->Kind().family == Family::Cd) {
        WriteAtip(out, *m_disc);
    } else if (format == 5 && m_disc->Kind().IsCd()) {
        out.U16Be(0);
        out.Bytes(m_disc->CdTextPacks());
    } else {
        return kInvalidFieldInCdb;
    }
    out.PatchU16Be(0, out.Size() - 2);
    return Reply(out, Field(7, 2));
}

// MMC-5 6.29: the catalogue number, or the ISRC of a track. The drive tells no position here: it would be of
// whatever sector it last read.
ScsiSense Recorder::ReadSubChannel()
{
    constexpr uint32_t kSubQ = 0x40;
    constexpr uint32_t kCatalogueFormat = 2;
    constexpr uint32_t kIsrcFormat = 3;
    constexpr uint8_t kValid = 0x80;
    const uint32_t format = Field(3, 1);
    const std::vector<Track>& tracks = m_disc->Tracks();
    if (!m_disc->Kind().IsCd() || !(Field(2, 1) & kSubQ) || (format != kCatalogueFormat && format != kIsrcFormat))
        return kInvalidFieldInCdb;
    const uint32_t number = Field(6, 1);
    if (format == kIsrcFormat && (number < 1 || number > tracks.size()))
        return kInvalidFieldInCdb;
    const std::string& code = format == kCatalogueFormat ? m_disc->Catalogue() : tracks[number - 1].isrc;
    ByteWriter out;
    out.U8(0);
    out.U8(0x15); // no audio is playing
    out.U16Be(20);
    out.U8(uint8_t(format));
    out.U8(format == kIsrcFormat ? uint8_t(tracks[number - 1].control << 4 | 0x03) : 0);
    out.U8(format == kIsrcFormat ? uint8_t(number) : 0);
    out.U8(0);
    out.U8(code.empty() ? 0 : kValid);
    out.Bytes(AsBytes(code));
    out.PadTo(24);
    return Reply(out, Field(7, 2));
}

ScsiSense Recorder::Read()
{
    return ReadBlocks(false, int32_t(Field(2, 4)), Field(7, 2));
}

ScsiSense Recorder::ReadCd()
{
    constexpr uint32_t kExpectAudio = 1 << 2;
    constexpr uint32_t kUserDataOnly = 0x10;
    constexpr uint32_t kFormattedQ = 0x02;
    const uint32_t subChannel = Field(10, 1);
    if (!m_disc->Kind().IsCd() || Field(1, 1) != kExpectAudio || Field(9, 1) != kUserDataOnly ||
        (subChannel != 0 && subChannel != kFormattedQ))
        return kInvalidFieldInCdb;
    return ReadBlocks(true, int32_t(Field(2, 4)), Field(6, 3), subChannel == kFormattedQ);
}

ScsiSense Recorder::ReadBlocks(bool audio, int32_t address, uint32_t count, bool withQ)
{
    const size_t blockSize = audio ? kAudioBlock : kDataBlock;
    if (m_command.fromDrive.size() != count * (blockSize + (withQ ? kFormattedQSize : 0)))
        return kInvalidFieldInCdb;
    if (m_disc->Kind().IsOverwritable() && !m_disc->IsFormatted())
        return kMediumNotFormatted;
    const int64_t end = int64_t{address} + count;
    if (address < 0 || end > m_disc->LeadOut())
        return kAddressOutOfRange;

    // Audio tracks follow each other without a seam, after the data track if there is one.
    const std::vector<Track>& tracks = m_disc->Tracks();
    const auto first = std::ranges::find(tracks, audio, &Track::audio);
    if (first == tracks.end() || address < first->start - first->pause)
        return kIllegalModeForTrack;
    if (!audio && end > first->End())
        return end <= first->End() + m_disc->RunOut(*first) ? kReadError : kIllegalModeForTrack;
    m_transferred = m_command.fromDrive.size();
    if (!withQ)
        return m_disc->Read(audio, address, m_command.fromDrive) ? kGood : kReadError;
    LByteBuffer sound(count * blockSize);
    if (!m_disc->Read(audio, address, sound))
        return kReadError;
    for (uint32_t i = 0; i < count; ++i) {
        const MutableByteSpan block = m_command.fromDrive.subspan(i * (blockSize + kFormattedQSize));
        std::copy_n(sound.begin() + ptrdiff_t(i * blockSize), blockSize, block.begin());
        AddSubChannelQ(block.subspan(blockSize, kFormattedQSize), address + int32_t(i));
    }
    return kGood;
}

// The Q sub-channel, as MMC-5 6.18 hands it over formatted. Mostly mode 1: the track and index that the sector
// belongs to, the time within the track (counting down in a pause), and the time on the disc. Where the disc has a
// catalogue number, sector 25 of every hundred of a track, counted from where its pause begins, carries that (mode 2);
// where the track has an ISRC, sector 50 carries that (mode 3). IEC 60908 asks for one in a hundred at least.
void Recorder::AddSubChannelQ(MutableByteSpan q, int32_t address) const
{
    constexpr int32_t kCatalogueSector = 25;
    constexpr int32_t kIsrcSector = 50;
    const auto bcd = [](int32_t value) { return uint8_t(value / 10 << 4 | value % 10); };
    const auto writeTime = [&](ByteWriter& out, int32_t blocks) {
        out.U8(bcd(blocks / kBlocksPerSecond / 60));
        out.U8(bcd(blocks / kBlocksPerSecond % 60));
        out.U8(bcd(blocks % kBlocksPerSecond));
    };
    const std::vector<Track>& tracks = m_disc->Tracks();
    const auto track = std::ranges::find_if(tracks, [address](const Track& t) { return address < t.End(); });
    const int32_t start = track != tracks.end() ? track->start : m_disc->LeadOut();
    const bool inPause = address < start;
    const uint8_t control = (track != tracks.end() ? track->control : 0) << 4;
    // The first track's pause holds the two seconds before the first sector too.
    const int32_t pauseStart =
        track != tracks.end() ? track->start - track->pause - (track == tracks.begin() ? kTwoSeconds : 0) : 0;
    const int32_t sectorOfHundred = (address - pauseStart) % 100;
    ByteWriter out;
    if (track != tracks.end() && track->audio && sectorOfHundred == kCatalogueSector && !m_disc->Catalogue().empty()) {
        out.U8(control | 0x02);
        BitWriter digits(out);
        for (const char digit : m_disc->Catalogue())
            digits.Bits(4, uint32_t(digit - '0'));
        digits.AlignToByte();
        out.U8(0);
        out.U8(bcd((address + kTwoSeconds) % kBlocksPerSecond));
    } else if (track != tracks.end() && track->audio && sectorOfHundred == kIsrcSector && !track->isrc.empty()) {
        // The country and the owner in six bits a character, then the year and the number in digits.
        const auto sixBits = [](char c) { return uint32_t(c >= 'A' ? c - 'A' + 0x11 : c - '0'); };
        out.U8(control | 0x03);
        BitWriter code(out);
        for (size_t i = 0; i < 5; ++i)
            code.Bits(6, sixBits(track->isrc[i]));
        code.Bits(2, 0);
        for (size_t i = 5; i < 12; ++i)
            code.Bits(4, uint32_t(track->isrc[i] - '0'));
        code.AlignToByte();
        out.U8(bcd((address + kTwoSeconds) % kBlocksPerSecond));
    } else {
        out.U8(control | 0x01);
        out.U8(bcd(int32_t(track - tracks.begin()) + 1));
        const auto passed =
            track != tracks.end()
                ? std::ranges::count_if(track->indexes, [address](int32_t index) { return index <= address; })
                : 0;
        out.U8(bcd(inPause ? 0 : 1 + int32_t(passed)));
        writeTime(out, inPause ? start - address : address - start);
        out.U8(0);
        writeTime(out, address + kTwoSeconds);
    }
    out.PadTo(kFormattedQSize);
    std::ranges::copy(out.Data(), q.begin());
}

} // namespace tolvane::simulator
