/*
 * Lists a CD's layout as entries of eight bytes, in the order of the disc: the catalogue number,
 * the lead-in, each track's ISRC, pause and indexes, then the lead-out. The entries that carry a
 * time share one running clock, which each of them writes and then moves on by its own length, so
 * they must be added in disc order.
 */
#include "burn/device/cue_sheet.h"

#include "burn/device/cd_format.h"

namespace tolvane {
namespace {

constexpr uint8_t kLeadInTrack = 0x00;
constexpr uint8_t kLeadOutTrack = 0xAA;
constexpr uint8_t kCdTextFromHost = 0x40;
constexpr uint8_t kCatalogueMode = 0x02;
constexpr uint8_t kIsrcMode = 0x03;
constexpr size_t kCatalogueDigits = 13;
constexpr size_t kIsrcCharacters = 12;

struct EntryCodes {
    uint8_t control;
    uint8_t formFromHost;
    uint8_t formByDrive;
};

constexpr EntryCodes kAudioCodes{0x01, 0x00, 0x01};
constexpr EntryCodes kDataCodes{0x41, 0x10, 0x14};

} // namespace

LByteBuffer MakeCueSheet(std::span<const CueTrack> tracks, CueContent content, std::string_view catalogue)
{
    const EntryCodes& codes = content == CueContent::Data ? kDataCodes : kAudioCodes;
    ByteWriter out;
    // MMC-5 6.33.3.3: the catalogue number in two entries, before the lead-in.
    if (content != CueContent::Data && catalogue.size() == kCatalogueDigits) {
        out.U8(kCatalogueMode);
        out.Bytes(AsBytes(catalogue.substr(0, 7)));
        out.U8(kCatalogueMode);
        out.Bytes(AsBytes(catalogue.substr(7)));
        out.U8(0);
    }
    // MMC-5 6.33.3.4: a track's ISRC in two entries, before its first.
    const auto addIsrc = [&](size_t track, const CueTrack& cue) {
        if (content == CueContent::Data || cue.isrc.size() != kIsrcCharacters)
            return;
        for (const std::string_view half :
             {std::string_view(cue.isrc).substr(0, 6), std::string_view(cue.isrc).substr(6)}) {
            out.U8(kIsrcMode | (cue.audioControl & cd::kAudioControlBits) << 4);
            out.U8(track);
            out.Bytes(AsBytes(half));
        }
    };
    // Counts from the start of the first pause. With a pause of 150, a length of 1000 and an index
    // point at 400, index 00 is at 00:00:00, index 01 at 00:02:00, index 02 at sector 550 or
    // 00:07:25, and the lead-out at 1150 or 00:15:25.
    uint32_t time = 0;
    // The control nibble leads the byte; an audio track's own bits are added to it. The lead-in takes those of the
    // first track, the lead-out those of the last.
    const auto addEntry = [&](size_t track, int index, uint8_t form, uint32_t length, uint8_t audioControl) {
        // The mask keeps out the bit that would mark an audio track as data. Copy permitted, 0x02,
        // turns the control byte 0x01 into 0x21.
        const uint8_t ownBits = content == CueContent::Data ? 0 : audioControl & cd::kAudioControlBits;
        out.U8(codes.control | ownBits << 4);
        out.U8(track);
        out.U8(index);
        out.U8(form);
        out.U8(0); // no copy management
        out.U8(time / cd::kSectorsPerSecond / 60);
        out.U8(time / cd::kSectorsPerSecond % 60);
        out.U8(time % cd::kSectorsPerSecond);
        time += length;
    };

    const uint8_t cdTextForm = content == CueContent::AudioWithCdText ? kCdTextFromHost : 0;
    addEntry(kLeadInTrack, 0, codes.formByDrive | cdTextForm, 0, tracks.empty() ? 0 : tracks.front().audioControl);
    for (size_t i = 0; i < tracks.size(); ++i) {
        addIsrc(i + 1, tracks[i]);
        if (tracks[i].pause > 0)
            addEntry(i + 1, 0, codes.formFromHost, tracks[i].pause, tracks[i].audioControl);
        int index = 1;
        uint32_t from = 0;
        for (const uint32_t point : tracks[i].indexPoints) {
            // A point closes the index before it, and the last index takes what is left of the
            // track. The points must ascend and stay within the length, since these differences
            // are unsigned.
            addEntry(i + 1, index++, codes.formFromHost, point - from, tracks[i].audioControl);
            from = point;
        }
        addEntry(i + 1, index, codes.formFromHost, tracks[i].length - from, tracks[i].audioControl);
    }
    addEntry(kLeadOutTrack, 1, codes.formByDrive, 0, tracks.empty() ? 0 : tracks.back().audioControl);
    return out.Take();
}

} // namespace tolvane
