// The page of the containers that share the general video and audio values: MP4, MOV, Matroska and the like.
#include "app/video/settings/encoder_pages.h"
#include "app/video/settings/video_quality.h"
#include "base/format.h"
#include "base/text.h"

namespace tolvane {
namespace {

using enum CodecId;

constexpr int kVideoCodec = 102;
constexpr int kVideoQuality = 104;
constexpr int kLossless = 106;
constexpr int kUseKeyFrames = 112;
constexpr int kAudioCodec = 116;
constexpr int kChannels = 118;
constexpr int kAudioQuality = 120;

constexpr int kCodecListWidth = 120;
// Picking a video quality moves the lossless list to this entry, see VideoRows.
constexpr int kReencode = 2;    // an entry of the lossless list
// Zero is never a real count, so it can stand for keepChannels in the list of channels.
constexpr int kSameAsInput = 0; // a channel count

struct FFmpegPage {
    ContainerType type;
    std::string_view name;
    std::vector<CodecId> videoCodecs;
    std::vector<CodecId> audioCodecs;
    // Also keeps the row for the minimum frame rate enabled where the container needs a fixed
    // frame rate.
    bool losslessAllowed;
    bool highBitRates;
};

// Every container that is sent to DescribeFFmpegPage needs an entry here, because the lookup there
// is dereferenced without a test for the end. The codecs appear in the list in the order given.
const FFmpegPage kFFmpegPages[] = {
    {ContainerType::Mp4, "MP4", {H264, Hevc}, {Aac, Mp3}, true, true},
    {ContainerType::M4v, "M4V", {H264, Mpeg4}, {Aac}, false, true},
    {ContainerType::Matroska, "MKV", {H264, Mpeg4, Hevc}, {Aac}, true, true},
    {ContainerType::Mov, "MOV", {H264, Mpeg4, Hevc}, {Aac, Mp3}, true, true},
    {ContainerType::Flv, "FLV", {Flv1, H264}, {Mp3, Aac}, false, false},
    {ContainerType::Ogg, "Ogv", {Theora}, {Vorbis}, false, true},
    {ContainerType::WebM, "WebM", {Vp8, Vp9}, {Vorbis}, false, true},
    {ContainerType::RealMedia, "RM", {RealVideo2}, {Ac3}, false, false},
    {ContainerType::Swf, "SWF", {Flv1}, {Mp3}, false, false},
};

struct CodecLabel {
    CodecId codec;
    std::string_view text;
};

// Every codec named in kFFmpegPages needs a label, because CodecRow dereferences the result of its
// search directly.
constexpr CodecLabel kCodecLabels[] = {
    {RealVideo2, "RV20"}, {Mpeg4, "MPEG4"}, {Flv1, "FLV1"}, {H264, "H264"}, {Theora, "Theora"}, {Vp8, "VP8"},
    {Vp9, "VP9"},         {Hevc, "H265"},   {Mp3, "MP3"},   {Aac, "AAC"},   {Ac3, "AC3"},       {Vorbis, "VORBIS"},
};

struct AudioBitRateLimit {
    CodecId codec;
    std::string_view encoder;
    int highest;
};

constexpr AudioBitRateLimit kAudioBitRateLimits[] = {{Vorbis, "Vorbis", 64}, {Aac, "AAC", 256}};

// Null means that the codec has no limit of its own, as with MP3.
const AudioBitRateLimit* FindLimit(CodecId codec)
{
    const auto* limit = std::ranges::find(kAudioBitRateLimits, codec, &AudioBitRateLimit::codec);
    return limit == std::end(kAudioBitRateLimits) ? nullptr : limit;
}

bool IsMpeg4OrH264(CodecId codec)
{
    return codec == Mpeg4 || codec == H264;
}

CodecId ChosenCodec(const LWindow& page, int id)
{
    return CodecId(GetChoice(page, id));
}

// For conditions that are settled while the page is described and do not depend on any control.
PageCondition Always(bool holds)
{
    return [holds](LWindow&) { return holds; };
}

// Rebuilds the channel list for an audio codec. MP3 and Vorbis get only stereo and mono. AAC gets
// "Same as input", then 6 (5.1 channels) down to 3 (2.1 channels), then stereo and mono; other
// codecs start at 8. With `keep`, "Same as input" is selected if the list has it, otherwise the
// entry for `channels`.
void FillChannels(LWindow& page, CodecId codec, int channels, bool keep)
{
    const bool isStereoAtMost = codec == Mp3 || codec == Vorbis;
    PageChoices choices;
    if (!isStereoAtMost) {
        choices.push_back({"Same as input", kSameAsInput});
        for (int count = codec == Aac ? 6 : 8; count > 2; --count)
            choices.push_back({FormatString("%d (%d.1 channels)", count, count - 1), count});
    }
    choices.insert(choices.end(), {{"2 (stereo)", 2}, {"1 (mono)", 1}});
    FillChoices(page, kChannels, choices);
    SelectChoice(page, kChannels, keep && !isStereoAtMost ? kSameAsInput : channels, isStereoAtMost ? 0 : 2);
}

// Passing 2 together with `keep` gives "Same as input" for codecs that offer it, and stereo for
// MP3 and Vorbis.
void ResetChannels(LWindow& page)
{
    FillChannels(page, ChosenCodec(page, kAudioCodec), 2, true);
}

// Flash video pairs H.264 with AAC, and FLV1 with MP3.
void MatchFlashAudio(LWindow& page)
{
    SelectChoice(page, kAudioCodec, int(ChosenCodec(page, kVideoCodec) == H264 ? Aac : Mp3));
    ResetChannels(page);
}

// The counterpart of MatchFlashAudio. It takes the place of ResetChannels as the handler of the
// FLV audio list, so it has to refill the channels itself.
void MatchFlashVideo(LWindow& page)
{
    SelectChoice(page, kVideoCodec, int(ChosenCodec(page, kAudioCodec) == Aac ? H264 : Flv1));
    ResetChannels(page);
}

// So that a typed number reads like the entries of the list. Typing goes on in front of the unit.
PageAction AppendUnit(int id)
{
    // Acts only on text made of digits alone. "500" becomes "500 kbps", which is no longer all
    // digits, so a further change event for the new text returns early. The selection is then set
    // with 3 and 2, the place just before the unit, so the next digit typed gives "5000 kbps".
    return [id](LWindow& page) {
        const std::string text = page.GetComboBoxText(id);
        if (text.empty() || !std::ranges::all_of(text, IsDigit))
            return;
        page.SetComboBoxText(id, text + " kbps");
        page.SelectComboBoxText(id, int(text.size()), int(text.size()) - 1);
    };
}

PageRow CodecRow(int id, const std::vector<CodecId>& codecs, CodecId& value)
{
    PageChoices choices;
    for (const CodecId codec : codecs)
        choices.push_back({std::string(std::ranges::find(kCodecLabels, codec, &CodecLabel::codec)->text), int(codec)});
    // A list with a single codec is disabled, but that codec must still reach the record, which
    // may hold one from another container. For Ogv this stores Theora whatever was there before.
    return ListRow(id, "Compressor:", choices, value)
        .Width(kCodecListWidth)
        .EnabledIf(Always(codecs.size() > 1))
        .AlwaysStored();
}

std::vector<PageRow> VideoRows(const FFmpegPage& config, LVideoOutputSettings& settings)
{
    VideoRateControl& video = settings.video;
    std::vector<CodecId> codecs = config.videoCodecs;
    // The list is narrowed only if something would remain. MP4's H264 and Hevc become H264 alone,
    // while Theora for Ogv stays, since removing it would leave an empty list.
    if (settings.restrictsCodecs && std::ranges::any_of(codecs, IsMpeg4OrH264))
        std::erase_if(codecs, std::not_fn(IsMpeg4OrH264));
    std::vector<int> bitRates{5000, 2000, 1000, 500};
    if (config.highBitRates)
        bitRates.insert(bitRates.begin(), {80000, 40000, 25000, 10000});
    const bool losslessAllowed = config.losslessAllowed && !settings.restrictsCodecs;
    // The lambdas live on in the page after this function returns. `video` is itself a reference
    // into the record, so they read and write the record and not a local.
    const PageValue minFrameRate([&] { return int(video.minFrameRate); }, [&](int rate) { video.minFrameRate = rate; });

    // The conditions read the controls and not the record, so the lossless list follows the codec
    // while the page is open. Choosing Hevc disables it even in a container that allows lossless
    // output.
    std::vector<PageRow> rows{
        GroupRow(101, "Video"),
        CodecRow(kVideoCodec, codecs, settings.videoCodec)
            .OnChange(config.type == ContainerType::Flv ? MatchFlashAudio : PageAction()),
        QualityRow(kVideoQuality, "Video Quality/Bitrate:", bitRates, video.useQuality, video.quality, video.bitRate)
            .OnChange(AppendUnit(kVideoQuality))
            .OnPick([](LWindow& page) { SelectChoice(page, kLossless, kReencode); }),
        LosslessRow(kLossless, video.losslessType).EnabledIf([losslessAllowed](LWindow& page) {
            return losslessAllowed && IsMpeg4OrH264(ChosenCodec(page, kVideoCodec));
        }),
        ListRow(108, "Minimum VFR Frame Rate:", NumberChoices({1, 5, 10, 20}), minFrameRate)
            .EnabledIf(Always(config.losslessAllowed || !settings.RequiresFixedFrameRate())),
    };
    // The codecs tested here must match those in CheckVideo, or OK could be refused because of a
    // key frame control that is not shown.
    for (PageRow& row : KeyFrameRows(kUseKeyFrames, video)) {
        rows.push_back(std::move(row).ShownIf([](LWindow& page) {
            return ChosenCodec(page, kVideoCodec) == H264 || ChosenCodec(page, kVideoCodec) == Hevc;
        }));
    }
    return rows;
}

std::vector<PageRow> AudioRows(const FFmpegPage& config, LVideoOutputSettings& settings)
{
    AudioRateControl& audio = settings.audio;
    std::vector<int> bitRates{320, 192, 128, 96, 64};
    // The list is cut for the codec in the record when the page is described: AAC loses 320, and
    // Vorbis keeps only 64. A codec picked later does not change the list, so CheckAudio tests the
    // limit again. Starting with MP3 at 320 and switching to AAC is refused on OK.
    if (const AudioBitRateLimit* limit = FindLimit(settings.audioCodec)) {
        std::erase_if(bitRates, [limit](int rate) { return rate > limit->highest; });
        audio.bitRate = std::min(audio.bitRate, limit->highest);
    }
    // "Same as input" only sets keepChannels and leaves the last explicit count in the record.
    // FillChannels falls back to that count when the codec has no such entry.
    const PageValue channels([&] { return settings.channels; },
                             [&](int count) {
                                 settings.keepChannels = count == kSameAsInput;
                                 if (!settings.keepChannels)
                                     settings.channels = count;
                             });
    return {
        GroupRow(115, "Audio"),
        CodecRow(kAudioCodec, config.audioCodecs, settings.audioCodec)
            .OnChange(config.type == ContainerType::Flv ? MatchFlashVideo : ResetChannels),
        ListRow(kChannels, "Preferred Channel Numbers:", {}, channels),
        QualityRow(kAudioQuality, "Audio Quality/Bitrate:", bitRates, audio.useQuality, audio.quality, audio.bitRate)
            .OnChange(AppendUnit(kAudioQuality)),
    };
}

// Runs after the rows have been stored, so the codec and rates in `settings` are the ones just
// chosen.
PageVerdict CheckVideo(const LWindow& page, LVideoOutputSettings& settings)
{
    VideoRateControl& video = settings.video;
    // A disabled lossless list must not leave an old choice in force. For M4V with H264 the list
    // is always disabled, and a type set earlier for MP4 would otherwise remain.
    if (IsMpeg4OrH264(settings.videoCodec) && !page.IsControlEnabled(kLossless))
        video.losslessType = 0;
    if (settings.videoCodec == H264 || settings.videoCodec == Hevc) {
        if (PageVerdict refusal = CheckKeyFrameRows(page, kUseKeyFrames))
            return refusal;
    }
    if (video.useQuality)
        return std::nullopt;
    // This page has no control for the maximum, so it is raised to the average where needed: an
    // average of 5000 with a maximum of 4000 stores 5000 for both. A higher maximum is kept.
    video.maxBitRate = std::max(video.maxBitRate, video.bitRate);
    return CheckBitRateIsGiven({kVideoQuality, video.bitRate});
}

PageVerdict CheckAudio(const LVideoOutputSettings& settings)
{
    const AudioRateControl& audio = settings.audio;
    if (const AudioBitRateLimit* limit = FindLimit(settings.audioCodec); limit && audio.bitRate > limit->highest) {
        return PageRefusal{kAudioQuality, FormatString("Maximum bit rate supported for %s encoder is %ikbps",
                                                       limit->encoder, limit->highest)};
    }
    return audio.useQuality ? std::nullopt : CheckBitRateIsGiven({kAudioQuality, audio.bitRate});
}

} // namespace

EncoderPage DescribeFFmpegPage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    const FFmpegPage& config = *std::ranges::find(kFFmpegPages, settings.type, &FFmpegPage::type);
    EncoderPage page{.title = std::string(config.name) + " Encoding Settings", .helpArticle = 10289};
    page.Append(VideoRows(config, settings));
    page.Append(AudioRows(config, settings));
    // The row for the channels is created with an empty list, because its entries depend on the
    // audio codec. They are filled in here, once the codec list shows its stored value.
    page.loaded = [&settings](LWindow& window) {
        FillChannels(window, ChosenCodec(window, kAudioCodec), settings.channels, settings.keepChannels);
    };
    page.check = [&settings](LWindow& window) {
        // Video is checked first, and the audio check runs only if video has nothing to refuse, so
        // one bubble is shown at a time.
        const PageVerdict refusal = CheckVideo(window, settings);
        return refusal ? refusal : CheckAudio(settings);
    };
    return page;
}

} // namespace tolvane
