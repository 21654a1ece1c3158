#include "burn/device/cue_sheet.h"

#include "burn/device/cd_format.h"

namespace tolvane {
namespace {

constexpr uint8_t kLeadInTrack = 0x00;
constexpr uint8_t kLeadOutTrack = 0xAA;
constexpr uint8_t kCdTextFromHost = 0x40;

struct EntryCodes {
    uint8_t control;
    uint8_t formFromHost;
    uint8_t formByDrive;
};

constexpr EntryCodes kAudioCodes{0x01, 0x00, 0x01};
constexpr EntryCodes kDataCodes{0x41, 0x10, 0x14};

} // namespace

LByteBuffer MakeCueSheet(std::span<const CueTrack> tracks, CueContent content)
{
    const EntryCodes& codes = content == CueContent::Data ? kDataCodes : kAudioCodes;
    ByteWriter out;
    uint32_t time = 0;
    // The control nibble leads the byte; an audio track's own bits are added to it. The lead-in takes those of the
    // first track, the lead-out those of the last.
    const auto addEntry = [&](size_t track, int index, uint8_t form, uint32_t length, uint8_t audioControl) {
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
        if (tracks[i].pause > 0)
            addEntry(i + 1, 0, codes.formFromHost, tracks[i].pause, tracks[i].audioControl);
        int index = 1;
        uint32_t from = 0;
        for (const uint32_t point : tracks[i].indexPoints) {
            addEntry(i + 1, index++, codes.formFromHost, point - from, tracks[i].audioControl);
            from = point;
        }
        addEntry(i + 1, index, codes.formFromHost, tracks[i].length - from, tracks[i].audioControl);
    }
    addEntry(kLeadOutTrack, 1, codes.formByDrive, 0, tracks.empty() ? 0 : tracks.back().audioControl);
    return out.Take();
}

} // namespace tolvane
