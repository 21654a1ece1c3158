/*
 * Turns the raw bytes of a cue sheet and of a lead-in's sub-channels into checked values, and
 * refuses the whole input once a rule is broken. A cue sheet goes through three steps: the codes
 * are taken out, the entries left over become positions in blocks, and those between lead-in and
 * lead-out become tracks. The codes are found first but assigned last, when it is known which
 * tracks exist. CD-Text takes a path of its own, from six-bit symbols to bytes to numbered packs.
 * Nothing is kept between calls.
 */
#include "platform/simulator/session_plan.h"

#include <map>

namespace tolvane::simulator {
namespace {

// The control nibble and the mode of each entry's Q sub-channel: an audio track may carry its own control bits.
constexpr uint8_t kAudioControl = 0x01;
// Masked off before a comparison with kAudioControl, so that audio entries may differ in these
// flags. The bit 0x40 that marks data must stay out of the mask, or data would pass for audio.
constexpr uint8_t kAudioControlBits = (kPreEmphasis | kCopyPermitted | kFourChannels) << 4;
constexpr uint8_t kDataControl = 0x41;
constexpr uint8_t kLeadOutTrack = 0xAA;
constexpr uint8_t kCdTextFromHost = 0x40;
constexpr size_t kPackSize = 18;

struct CueEntry {
    uint8_t control;
    uint8_t track;
    uint8_t index;
    uint8_t form;
    int32_t address;
};

// Expects position entries alone, as TakeCodes leaves them. One bad entry empties the whole
// result, so the caller has only the size to check.
std::vector<CueEntry> ReadEntries(ByteSpan sheet)
{
    std::vector<CueEntry> entries;
    ByteReader in(sheet);
    while (!in.AtEnd()) {
        // Braces evaluate from left to right, so the four reads take the bytes in their order.
        CueEntry entry{in.U8(), in.U8(), in.U8(), in.U8()};
        in.Skip(1); // copy management
        const int32_t minute = in.U8();
        const int32_t second = in.U8();
        const int32_t frame = in.U8();
        if (!in.Ok() || second >= 60 || frame >= kBlocksPerSecond)
            return {};
        // Counts from the start of the program area: 00:02:00 becomes 0, and 00:00:00 becomes
        // -kTwoSeconds.
        entry.address = (minute * 60 + second) * kBlocksPerSecond + frame - kTwoSeconds;
        entries.push_back(entry);
    }
    return entries;
}

// The catalogue number (mode 2) and the ISRCs (mode 3) are each told in two entries running, seven and six digits of
// the number or six and six characters of a track's code (MMC-5 6.33.3.3, 6.33.3.4). Nothing when one is broken.
struct Codes {
    std::string catalogue;
    std::map<uint8_t, std::string> isrcs;
};

// Returns the other entries unchanged and in order. When a code is given twice, the later one
// wins.
std::optional<LByteBuffer> TakeCodes(ByteSpan sheet, Codes& codes)
{
    constexpr size_t kEntrySize = 8;
    constexpr uint8_t kCatalogueMode = 0x02;
    constexpr uint8_t kIsrcMode = 0x03;
    LByteBuffer positions;
    for (size_t at = 0; at + kEntrySize <= sheet.size(); at += kEntrySize) {
        const ByteSpan entry = sheet.subspan(at, kEntrySize);
        const uint8_t mode = entry[0] & 0x0F;
        if (mode != kCatalogueMode && mode != kIsrcMode) {
            positions.insert(positions.end(), entry.begin(), entry.end());
            continue;
        }
        // On to the second half; the loop's own step then leaves the pair behind.
        at += kEntrySize;
        if (at + kEntrySize > sheet.size())
            return std::nullopt;
        const ByteSpan second = sheet.subspan(at, kEntrySize);
        if ((second[0] & 0x0F) != mode)
            return std::nullopt;
        if (mode == kCatalogueMode) {
            // Seven and six digits leave the last byte of the second entry over, and it has to be
            // 0.
            codes.catalogue = std::string(AsText(entry.subspan(1, 7))) + std::string(AsText(second.subspan(1, 6)));
            if (!IsCatalogueNumber(codes.catalogue) || second[7] != 0)
                return std::nullopt;
        } else {
            const std::string code = std::string(AsText(entry.subspan(2))) + std::string(AsText(second.subspan(2)));
            if (entry[1] != second[1] || !IsIsrc(code))
                return std::nullopt;
            codes.isrcs[entry[1]] = code;
        }
    }
    // An incomplete entry at the end is passed on, so that ReadEntries runs out of bytes in it and
    // refuses the sheet.
    if (sheet.size() % kEntrySize != 0)
        positions.insert(positions.end(), sheet.end() - ptrdiff_t(sheet.size() % kEntrySize), sheet.end());
    return positions;
}

// `entries` lies between the lead-in and the lead-out.
std::vector<Track> ReadTracks(std::span<const CueEntry> entries, int32_t leadOut)
{
    // A track is added at its index 1, so the size is also the number of the latest track. With
    // track 1 at 0, the pause of track 2 at 15000, its index 1 at 15150 and the lead-out at 30000,
    // track 1 gets 15000 blocks, and track 2 a pause of 150 and a length of 14850.
    std::vector<Track> tracks;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CueEntry& entry = entries[i];
        if (entry.index > 1) { // an index point within the track before
            if (tracks.empty() || entry.track != tracks.size() || entry.address <= entries[i - 1].address)
                return {};
            tracks.back().indexes.push_back(entry.address);
            continue;
        }
        // Index points do not end a track: its end is the next entry with index 0 or 1, or else
        // the lead-out.
        size_t next = i + 1;
        while (next < entries.size() && entries[next].index > 1)
            ++next;
        const int32_t end = next < entries.size() ? entries[next].address : leadOut;
        if (entry.track != tracks.size() + 1 || end <= entry.address)
            return {};
        // A pause adds no track, so the index 1 that must follow at once is checked against the
        // same track number.
        if (entry.index == 0) {
            if (i + 1 == entries.size() || entries[i + 1].index != 1)
                return {};
            continue;
        }
        if (entry.index != 1)
            return {};
        if (end - entry.address < kShortestCdTrack)
            return {};
        const int32_t pause = i > 0 && entries[i - 1].index == 0 ? entry.address - entries[i - 1].address : 0;
        const bool audio = (entry.control & ~kAudioControlBits) == kAudioControl;
        tracks.push_back({audio, pause, entry.address, end - entry.address, uint8_t(audio ? entry.control >> 4 : 0)});
    }
    return tracks;
}

// Dividing the whole pack by the generator leaves a fixed remainder, because the check sum is stored inverted.
bool HasGoodCheckSum(ByteSpan pack)
{
    // Bits go in from the highest down. The remainder stays below 0x10000, so one subtraction
    // after each shift is enough. A plain check sum would leave 0; inverting its 16 bits adds
    // 0xFFFF.
    uint32_t remainder = 0;
    for (size_t bit = 0; bit < pack.size() * 8; ++bit) {
        remainder = remainder << 1 | (pack[bit / 8] >> (7 - bit % 8) & 1);
        if (remainder & 0x10000)
            remainder ^= 0x11021;
    }
    return remainder == 0xFFFF;
}

} // namespace

std::optional<SessionPlan> ParseCueSheet(ByteSpan sheet)
{
    Codes codes;
    const std::optional<LByteBuffer> positions = TakeCodes(sheet, codes);
    if (!positions)
        return std::nullopt;
    const std::vector<CueEntry> entries = ReadEntries(*positions);
    // The least is a lead-in, the pause and start of one track, and a lead-out. The accesses to
    // program[0] and program[1] below rely on it.
    if (entries.size() < 4)
        return std::nullopt;
    const CueEntry& leadIn = entries.front();
    const CueEntry& leadOut = entries.back();
    const std::span<const CueEntry> program(entries.begin() + 1, entries.end() - 1);

    // The lead-in decides between audio and data for the whole sheet; an entry of the other kind
    // then fails the comparison of control bytes.
    const bool audio = (leadIn.control & ~kAudioControlBits) == kAudioControl;
    const uint8_t control = audio ? kAudioControl : kDataControl;
    const uint8_t ignoredBits = audio ? kAudioControlBits : 0;
    const uint8_t formFromHost = audio ? 0x00 : 0x10;
    const uint8_t formByDrive = audio ? 0x01 : 0x14;
    const bool wellFormed =
        std::ranges::all_of(entries,
                            [&](const CueEntry& entry) { return (entry.control & ~ignoredBits) == control; }) &&
        std::ranges::all_of(program, [&](const CueEntry& entry) { return entry.form == formFromHost; }) &&
        leadIn.track == 0 && leadIn.index == 0 && (leadIn.form & ~kCdTextFromHost) == formByDrive &&
        leadOut.track == kLeadOutTrack && leadOut.index == 1 && leadOut.form == formByDrive && program[0].index == 0 &&
        program[0].address == -kTwoSeconds && program[1].address >= 0;
    if (!wellFormed)
        return std::nullopt;

    SessionPlan plan{(leadIn.form & kCdTextFromHost) != 0, ReadTracks(program, leadOut.address)};
    if (plan.tracks.empty() || plan.tracks.size() > kMostCdTracks)
        return std::nullopt;
    // ReadTracks accepts only numbers that run from 1 without gaps, so track n is found at n - 1.
    for (const auto& [number, code] : codes.isrcs) {
        if (number < 1 || number > plan.tracks.size() || !plan.tracks[number - 1].audio)
            return std::nullopt;
        plan.tracks[number - 1].isrc = code;
    }
    plan.catalogue = codes.catalogue;
    return plan;
}

std::optional<LByteBuffer> ExtractCdTextPacks(ByteSpan subChannels)
{
    ByteWriter bytes;
    // Each symbol carries six bits in its low end, so four make three bytes, and 24 make one pack
    // of 18.
    for (size_t i = 0; i + 4 <= subChannels.size(); i += 4) {
        uint32_t bits = 0;
        for (const uint8_t symbol : subChannels.subspan(i, 4))
            bits = bits << 6 | (symbol & 0x3F);
        bytes.U24Be(bits);
    }

    // The first pack after the start that is numbered 0 again gives the length of a round. With 0,
    // 1, 2, 0, 1 it is 3, and from there each number must be the position modulo 3. The last round
    // may be cut short, but without any repetition the length stays 0 and the packs are refused.
    // As the number is one byte, a round has 256 packs at most.
    size_t round = 0;
    for (size_t number = 0; (number + 1) * kPackSize <= bytes.Size(); ++number) {
        const ByteSpan pack = bytes.Data().subspan(number * kPackSize, kPackSize);
        if (round == 0 && number > 0 && pack[2] == 0)
            round = number;
        if (!HasGoodCheckSum(pack) || pack[2] != (round > 0 ? number % round : number))
            return std::nullopt;
    }
    if (round == 0)
        return std::nullopt;
    return LByteBuffer(bytes.Data().begin(), bytes.Data().begin() + ptrdiff_t(round * kPackSize));
}

} // namespace tolvane::simulator
