// The pages for AVI, and for its DivX and Xvid profiles.
#include "app/video/settings/encoder_pages.h"
#include "app/video/settings/video_quality.h"
#include "audio/encoders/mp3_settings.h"
#include "base/format.h"
#include "video/output/codec_params.h"

namespace tolvane {
namespace {

constexpr int kVideoCompressor = 101;
constexpr int kSoundFormat = 108;
constexpr int kUsualSoundEntry = 9; // 44100 Hz, 192 kbps, stereo

struct SoundFormat {
    int sampleRate;
    int channels;
    int bitRate;

    bool operator==(const SoundFormat&) const = default;
};

// Each stands for all of MP3's bit rates between the two.
struct SoundFormatRange {
    int sampleRate;
    int channels;
    int highest;
    int lowest;
};

// The list shows the formats in the order of these rows. Both limits are included: {12000, 2, 96,
// 32} takes in 96 and 32 themselves.
constexpr SoundFormatRange kSoundFormatRanges[] = {
    {48000, 2, 320, 128}, {44100, 2, 320, 112}, {32000, 2, 256, 80}, {24000, 2, 160, 56}, {22050, 2, 160, 48},
    {16000, 2, 128, 32},  {12000, 2, 96, 32},   {11025, 2, 80, 32},  {8000, 2, 64, 8},    {48000, 1, 320, 64},
    {44100, 1, 320, 64},  {32000, 1, 256, 48},  {24000, 1, 160, 40}, {22050, 1, 160, 32}, {16000, 1, 128, 16},
    {12000, 1, 96, 16},   {11025, 1, 80, 16},   {8000, 1, 64, 8},
};

// Takes the first entry whose rate is not above the source's, so the table must run from high to
// low. A source of 37800 Hz passes over 48000 and 44100 and gets 192 from the 32000 entry; one
// below 8000 Hz gets 48.
int BitRateForSource(int sampleRate)
{
    constexpr std::pair<int, int> kFromSampleRate[] = {{48000, 256}, {44100, 224}, {32000, 192}, {24000, 160},
                                                       {22050, 128}, {16000, 96},  {11025, 80},  {8000, 64}};
    for (const auto& [least, bitRate] : kFromSampleRate) {
        if (sampleRate >= least)
            return bitRate;
    }
    return 48;
}

// Builds two lists side by side: the texts for the control, and the formats they stand for. The
// value of each choice is its index in formats, which lets store turn a selection back into three
// numbers.
PageRow SoundFormatRow(AviOutputSettings& avi, const SourceAudioInfo* source)
{
    std::vector<SoundFormat> formats;
    PageChoices choices;
    const auto add = [&](SoundFormat format, std::string_view note) {
        choices.push_back({FormatString("%d Hz, %d kbps, %s%s", format.sampleRate, format.bitRate,
                                        format.channels == 1 ? "Mono" : "Stereo", note),
                           int(formats.size())});
        formats.push_back(format);
    };
    // Offered only when both the rate and the channels of the source are known. More than two
    // channels become stereo: a source with 48000 Hz and six channels gives 48000 Hz, 256 kbps,
    // stereo.
    if (source && source->sampleRate > 0 && source->channels != 0)
        add({source->sampleRate, source->channels == 1 ? 1 : 2, BitRateForSource(source->sampleRate)},
            " (Auto Detect)");
    // The search in find starts here, behind the entry for the source. A stored format that equals
    // the source's is therefore shown as the plain entry, not as the detected one.
    const auto firstFixed = std::ssize(formats);
    for (const SoundFormatRange& range : kSoundFormatRanges) {
        for (auto rate = kMp3BitRates.rbegin(); rate != kMp3BitRates.rend(); ++rate) {
            if (*rate <= range.highest && *rate >= range.lowest)
                add({range.sampleRate, range.channels, *rate}, "");
        }
    }

    // Both functions run long after this one has returned, so they hold copies of formats. The
    // settings are held by reference and must outlive the page. For a stored format that is not
    // among the fixed ones, find returns formats.size(), which no choice has as its value.
    const auto find = [&avi, formats, firstFixed] {
        const SoundFormat stored{avi.sampleRate, avi.channels, avi.audioBitRate};
        return int(std::find(formats.begin() + firstFixed, formats.end(), stored) - formats.begin());
    };
    const auto store = [&avi, formats](int index) {
        avi.sampleRate = formats[size_t(index)].sampleRate;
        avi.channels = formats[size_t(index)].channels;
        avi.audioBitRate = formats[size_t(index)].bitRate;
    };
    return ListRow(kSoundFormat, "Sound Format:", choices, {find, store}, kUsualSoundEntry);
}

// A list that is bound to nothing.
PageRow SoundCompressorRow(int id, std::string_view name)
{
    return ListRow(id, "Sound Compressor:", IndexChoices({name}), {[] { return 0; }, [](int) {}});
}

// Asks the control and not the settings, because a newly selected codec reaches the settings only
// when the dialog stores its rows.
AviVideoCodec ChosenCodec(const LWindow& page)
{
    return AviVideoCodec(GetChoice(page, kVideoCompressor));
}

// The value of a choice is the profile's index, and that is what the settings keep. The function
// passed in must accept every index below kVideoDeviceProfileCount.
PageChoices ProfileChoices(const VideoDeviceProfile* (*getProfile)(int))
{
    PageChoices choices;
    for (int index = 0; index < kVideoDeviceProfileCount; ++index) {
        const VideoDeviceProfile& profile = *getProfile(index);
        choices.push_back(
            {FormatString("%s (up to %d x %d)", profile.name, profile.maxSize.width, profile.maxSize.height), index});
    }
    return choices;
}

} // namespace

EncoderPage DescribeAviPage(LVideoOutputSettings& settings, const SourceAudioInfo* sourceAudio)
{
    constexpr int kListWidth = 382;
    AviOutputSettings& avi = settings.avi;
    PageChoices codecs{{"H264 (Native)", int(AviVideoCodec::H264)}, {"MPEG4 (Native)", int(AviVideoCodec::Mpeg4)}};
    if (avi.codec == AviVideoCodec::HuffYuv) // not offered, but not taken away either
        codecs.push_back({"HuffYUV (Native)", int(AviVideoCodec::HuffYuv)});
    const auto resetSound = [](LWindow& page) { page.SelectPullDownItem(kSoundFormat, kUsualSoundEntry); };
    // The button is disabled while HuffYUV is selected, so a codec other than H264 can only be
    // MPEG4 here.
    const auto editCodec = [&settings](LWindow& page) {
        RunAviCodecSettingsDialog(&page, settings,
                                  ChosenCodec(page) == AviVideoCodec::H264 ? CodecId::H264 : CodecId::Mpeg4);
    };

    EncoderPage page{.title = "AVI Encoding Settings", .helpArticle = 10249, .restoreDefaultsId = 110};
    page.rows = {
        ListRow(kVideoCompressor, "Video Compressor:", codecs, avi.codec)
            .OnChange(resetSound)
            .Tip("This is the allowed video codec for the file."),
        ButtonRow(105, "Compression Settings...", editCodec)
            .EnabledIf([](LWindow& window) { return ChosenCodec(window) != AviVideoCodec::HuffYuv; })
            .Tip("This allows you to change codec specific settings for the selected video codec."),
        SoundCompressorRow(106, "MP3 (Native)")
            .OnChange(resetSound)
            .Tip("This is the audio codec that will be used for the video."),
        SoundFormatRow(avi, sourceAudio).Tip("Change audio codec specific settings for the selected audio codec"),
    };
    // This reaches the button's row as well, but the dialog measures a button by itself and does
    // not use the row's width for it.
    for (PageRow& row : page.rows)
        row.width = kListWidth;
    page.restoreDefaults = [&avi](const LVideoOutputSettings& defaults) { avi = defaults.avi; };
    // Runs after the rows have been stored. The empty verdict accepts the page, so its purpose is
    // to set the type, which no row does.
    page.check = [&avi](LWindow&) {
        avi.type = AviType::BuiltIn;
        return PageVerdict();
    };
    return page;
}

EncoderPage DescribeProfilePage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    const bool isDivx = settings.type == ContainerType::Divx;
    // A pointer to the member, not to the object, so that the same block can be taken from these
    // settings now and from the defaults later.
    const auto block = isDivx ? &LVideoOutputSettings::divx : &LVideoOutputSettings::xvid;
    ProfileOutputSettings& values = settings.*block;
    // The other ids are counted from this one: DivX uses 103, 105 and 107, Xvid 104, 106 and 108.
    const int soundId = isDivx ? 103 : 104;
    // The compressor row is always disabled, as AC3 is its one entry. The page has no check, so
    // the dialog accepts whatever the rows store.
    return {
        .title = isDivx ? "DIVX Encoding Settings" : "XVID Encoding Settings",
        .helpArticle = isDivx ? 10282 : 10283,
        .rows = {ListRow(101, isDivx ? "Target Profile:" : "Video Compressor:",
                         ProfileChoices(isDivx ? GetDivxProfile : GetXvidProfile), values.profile),
                 SoundCompressorRow(soundId, "AC3").EnabledIf([](LWindow&) { return false; }),
                 ListRow(soundId + 2, "Sound Bitrate:", LowSoundBitRateChoices(), values.audioBitRate)},
        .restoreDefaultsId = soundId + 4,
        .restoreDefaults = [&values, block](const LVideoOutputSettings& defaults) { values = defaults.*block; },
    };
}

} // namespace tolvane
