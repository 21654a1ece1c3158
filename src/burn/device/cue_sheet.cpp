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
    const auto addEntry = [&](size_t track, int index, uint8_t form, uint32_t length) {
        out.U8(codes.control);
        out.U8(track);
        out.U8(index);
        out.U8(form);
        out.U8(0); // no copy management
        out.U8(time / cd::kSectorsPerSecond / 60);
        out.U8(time / cd::kSectorsPerSecond % 60);
        out.U8(time % cd::kSectorsPerSecond);
        time += length;
    };

    addEntry(kLeadInTrack, 0, codes.formByDrive | (content == CueContent::AudioWithCdText ? kCdTextFromHost : 0), 0);
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].pause > 0)
            addEntry(i + 1, 0, codes.formFromHost, tracks[i].pause);
        addEntry(i + 1, 1, codes.formFromHost, tracks[i].length);
    }
    addEntry(kLeadOutTrack, 1, codes.formByDrive, 0);
    return out.Take();
}

} // namespace tolvane
