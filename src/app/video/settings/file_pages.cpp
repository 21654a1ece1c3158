// The pages of the containers that have values of their own: MPEG, Windows Media, 3GP, AMV, DPG and DV.
#include "app/video/settings/encoder_pages.h"
#include "app/video/settings/video_quality.h"
#include "base/format.h"
#include "image/buffer/rectangle.h"

namespace tolvane {
namespace {

constexpr std::string_view kAverageLabel = "Average bitrate (kbits per second):";
constexpr std::string_view kMaximumLabel = "Maximum bitrate (kbits per second):";
constexpr char kVideoCodecTip[] = "The video codec to encode the video with.";
constexpr char kSoundBitRateTip[] = "This is the bitrate of the soundtrack. Lower values will decrease audio quality.";
constexpr int kShortListWidth = 120;

// The maximum's id is two after the average's.
std::vector<PageRow> BitRateRows(int id, const std::vector<int>& suggestions, int& average, int& maximum)
{
    // Callers that name the maximum in a refusal have to follow this numbering: 104 for the
    // average on the MPEG page means 106 for the maximum.
    return {NumberComboRow(id, kAverageLabel, suggestions, average).Tip(kAverageBitRateTip),
            NumberComboRow(id + 2, kMaximumLabel, suggestions, maximum).Tip(kMaximumBitRateTip)};
}

// `fallback` is the position of an entry, not a bit rate.
PageRow SoundBitRateRow(int id, const PageChoices& choices, int& bitRate, int fallback)
{
    return ListRow(id, "Bitrate (kbits per second):", choices, bitRate, fallback)
        .Width(kShortListWidth)
        .Tip(kSoundBitRateTip);
}

// Binds one list to two numbers of the record. The value of the list is an index into `sizes`: for
// AMV, 128 by 128 loads as 1, and storing 2 writes 208 and 176. A size that is not in the table
// loads as the index just past the last entry, which matches none of them.
PageRow SizeRow(int id, std::string_view times, const std::vector<LSize>& sizes, int& width, int& height)
{
    PageChoices choices;
    for (const LSize size : sizes)
        choices.push_back({FormatString("%d%s%d", size.width, times, size.height), int(choices.size())});
    // `sizes` is copied into both lambdas because they outlive the parameter. `width` and `height`
    // stay references, so the lambdas reach the record itself.
    const auto find = [&, sizes] { return int(std::ranges::find(sizes, LSize{width, height}) - sizes.begin()); };
    const auto store = [&, sizes](int index) {
        width = sizes[size_t(index)].width;
        height = sizes[size_t(index)].height;
    };
    return ListRow(id, "Resolution:", choices, {find, store});
}

// The member pointer names the one block of the record that the button replaces, so the values of
// other containers stay as they are. The button's id also turns the button on.
template <typename Block>
void RestoreBlock(EncoderPage& page, int buttonId, LVideoOutputSettings& settings, Block LVideoOutputSettings::*block)
{
    page.restoreDefaultsId = buttonId;
    page.restoreDefaults = [&settings, block](const LVideoOutputSettings& defaults) {
        settings.*block = defaults.*block;
    };
}

namespace three_gp {

constexpr int kVideoCodec = 102;
constexpr int kCustomBitRate = 104;
constexpr int kAverageBitRate = 105;
constexpr int kMaximumBitRate = 107;
constexpr int kSoundCodec = 113;
constexpr int kSoundBitRate = 116;
// Applies to the H.263 rates only; Check does not pass it on for MPEG-4.
constexpr int kHighestBitRate = 2500;

// Reads the list of codecs and not the record, so rows can change as soon as another codec is
// picked, before anything is stored.
PageCondition HasCodec(CodecId codec)
{
    return [codec](LWindow& page) { return GetChoice(page, kVideoCodec) == int(codec); };
}

std::vector<PageRow> Mpeg4Rows(ThreeGpOutputSettings& values)
{
    std::vector<PageRow> rows{
        VideoQualityPanel::BitRateRow(values.mpeg4UseQuality, values.mpeg4Quality, values.mpeg4BitRate),
        LosslessRow(VideoQualityPanel::kLossless, values.mpeg4LosslessType)};
    for (PageRow& row : rows)
        row.shownIf = HasCodec(CodecId::Mpeg4);
    return rows;
}

std::vector<PageRow> H263Rows(ThreeGpOutputSettings& values)
{
    const std::vector<int> bitRates{2048, 1024, 768, 512, 256, 128, 64};
    std::vector<PageRow> rows{
        CheckRow(kCustomBitRate, "Custom bit rate", values.customBitRate),
        NumberComboRow(kAverageBitRate, kAverageLabel, bitRates, values.averageBitRate)
            .EnabledIf(IsChecked(kCustomBitRate)),
        NumberComboRow(kMaximumBitRate, kMaximumLabel, bitRates, values.maxBitRate)
            .EnabledIf(IsChecked(kCustomBitRate)),
        SizeRow(109, " x ", {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}}, values.width, values.height)
            .Tip("This is the resolution of the output video. Only certain pre-defined values are permitted."),
    };
    for (PageRow& row : rows)
        row.shownIf = HasCodec(CodecId::H263);
    return rows;
}

// Fills the list of sound bit rates for the chosen codec and selects an entry. It serves both as
// the page's `loaded` action and as the handler of the codec list, so both cases follow the same
// rule.
PageAction FillSoundBitRates(const ThreeGpOutputSettings& values)
{
    // The record is captured by reference and read when the action runs, so after Restore Defaults
    // the restored rate is the one selected.
    return [&values](LWindow& page) {
        // The values are in bits per second, a thousand times the label: "7.40" stands for 7400.
        const PageChoices amrRates{{"12.2", 12200}, {"10.2", 10200}, {"7.95", 7950}, {"7.40", 7400},
                                   {"6.70", 6700},  {"5.90", 5900},  {"5.15", 5150}, {"4.75", 4750}};
        const bool isAmr = GetChoice(page, kSoundCodec) == int(CodecId::AmrNb);
        FillChoices(page, kSoundBitRate, isAmr ? amrRates : LowSoundBitRateChoices());
        // The order of the two selections matters. The first picks the usual rate of the codec,
        // and the second tries the stored rate, with the current selection as its fallback. A rate
        // of 32 stored for AAC is not in the AMR list, so 7400 stays selected after a switch to
        // AMR.
        SelectChoice(page, kSoundBitRate, isAmr ? 7400 : 16);
        SelectChoice(page, kSoundBitRate, values.audioBitRate, page.GetPullDownSelection(kSoundBitRate));
    };
}

PageVerdict Check(LWindow& page, ThreeGpOutputSettings& values)
{
    // The H.263 rates are left alone here: their rows are hidden with MPEG-4, and a poor value in
    // them must not block OK.
    if (values.videoCodec == CodecId::Mpeg4)
        return VideoQualityPanel::CheckBitRate(values.mpeg4UseQuality, values.mpeg4BitRate);
    // These count even while they are disabled.
    values.averageBitRate = int(page.GetComboBoxInt(kAverageBitRate));
    // Read from the control because the row is disabled while "Custom bit rate" is clear, and the
    // comparison below needs what the page shows.
    values.maxBitRate = int(page.GetComboBoxInt(kMaximumBitRate));
    return CheckAverageAndMaximum({kAverageBitRate, values.averageBitRate}, {kMaximumBitRate, values.maxBitRate},
                                  kHighestBitRate);
}

} // namespace three_gp
} // namespace

EncoderPage DescribeMpegPage(LVideoOutputSettings& settings, const SourceAudioInfo* sourceAudio)
{
    // BitRateRows gives the maximum the id after next, so kMaximum has to stay at kAverage + 2 for
    // the refusal to point at the right control.
    constexpr int kAverage = 104, kMaximum = 106, kHighestBitRate = 9000;
    // A position in MpegSoundBitRateChoices, so it has to follow any change to that list.
    constexpr int kEntryOf128 = 7;
    MpegOutputSettings& mpeg = settings.mpeg;
    PageChoices sampleRates = NumberChoices({48000, 44100, 32000});
    // The rate of the source goes first when it is known; without a source, or with a rate of 0,
    // the three fixed rates remain. A source at 48000 gives two entries with the same value.
    if (sourceAudio && sourceAudio->sampleRate > 0)
        sampleRates.insert(sampleRates.begin(),
                           {FormatString("%d (Auto Detect)", sourceAudio->sampleRate), sourceAudio->sampleRate});
    // Counted from the end, since the entry for the source shifts the others. With three entries
    // this is 1, with four it is 2, and both are 44100.
    const int entryOf44100 = int(sampleRates.size()) - 2;
    const PageChoices codecs{{"MPEG2 (DVD Standard)", int(CodecId::Mpeg2Video)},
                             {"MPEG1 (VCD standard, low bit rate)", int(CodecId::Mpeg1Video)}};

    EncoderPage page{.title = "MPEG Encoding Settings", .helpArticle = 10080};
    page.Append({GroupRow(101, "Video"), ListRow(102, "Compressor:", codecs, mpeg.videoCodec).Tip(kVideoCodecTip)});
    page.Append(BitRateRows(kAverage, {9000, 4000, 2520, 1150}, mpeg.averageBitRate, mpeg.maxBitRate));
    page.Append({
        GroupRow(108, "Audio"),
        ListRow(109, "Sample Rate:", sampleRates, mpeg.sampleRate, entryOf44100)
            .Tip("This is the sampling rate for the audio. A CD uses a rate of 44100 while a DVD uses 48000. Lower "
                 "rates decrease file size and quality of the audio."),
        SoundBitRateRow(111, MpegSoundBitRateChoices(), mpeg.audioBitRate, kEntryOf128),
    });
    RestoreBlock(page, 113, settings, &LVideoOutputSettings::mpeg);
    // The rows have been stored when this runs, so the record already holds the numbers typed and
    // the window is not needed.
    page.check = [&mpeg](LWindow&) {
        return CheckAverageAndMaximum({kAverage, mpeg.averageBitRate}, {kMaximum, mpeg.maxBitRate}, kHighestBitRate);
    };
    return page;
}

EncoderPage DescribeWindowsMediaPage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    constexpr int kAverage = 103, kMaximum = 105;
    WindowsMediaOutputSettings& media = settings.windowsMedia;
    EncoderPage page{.title = "Windows Media Encoding Settings", .helpArticle = 10069, .width = 720};
    page.Append({GroupRow(101, "Video")});
    page.Append(
        BitRateRows(kAverage, {16384, 8192, 4096, 2048, 1024, 768, 512}, media.averageBitRate, media.maxBitRate));
    page.Append({GroupRow(107, "Audio"),
                 SoundBitRateRow(109, NumberChoices({320, 256, 192, 128, 96, 80, 64, 48, 32}), media.audioBitRate, 0)});
    RestoreBlock(page, 111, settings, &LVideoOutputSettings::windowsMedia);
    // The average has to be given before it is compared with the maximum. Unlike the MPEG page,
    // this one sets no highest rate of its own.
    page.check = [&media](LWindow&) {
        const BitRateField average{kAverage, media.averageBitRate};
        const PageVerdict refusal = CheckBitRateIsGiven(average);
        return refusal ? refusal : CheckAverageNotAboveMaximum(average, {kMaximum, media.maxBitRate});
    };
    return page;
}

EncoderPage DescribeThreeGpPage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    using namespace three_gp;
    // The position used for both codec lists when the record holds a codec they do not offer: H263
    // for video, AMR for sound.
    constexpr int kSecondEntry = 1;
    ThreeGpOutputSettings& values = settings.threeGp;
    const PageChoices videoCodecs{{"MPEG4", int(CodecId::Mpeg4)}, {"H263", int(CodecId::H263)}};
    const PageChoices soundCodecs{{"AAC", int(CodecId::Aac)}, {"AMR", int(CodecId::AmrNb)}};

    EncoderPage page{.title = "3GP Encoding Settings", .helpArticle = 10086};
    page.Append(
        {GroupRow(101, "Video"),
         ListRow(kVideoCodec, "Compressor:", videoCodecs, values.videoCodec, kSecondEntry).Tip(kVideoCodecTip)});
    page.Append(Mpeg4Rows(values));
    page.Append(H263Rows(values));
    page.Append({
        GroupRow(112, "Audio"),
        ListRow(kSoundCodec, "Compressor:", soundCodecs, values.soundCodec, kSecondEntry)
            .OnChange(FillSoundBitRates(values))
            .Tip("The audio codec to encode the soundtrack with."),
        ListRow(kSoundBitRate, kAverageLabel, {}, values.audioBitRate).Width(kShortListWidth).Tip(kSoundBitRateTip),
    });
    RestoreBlock(page, 119, settings, &LVideoOutputSettings::threeGp);
    // The list of sound bit rates is created empty, so it has no entries until this has run.
    page.loaded = FillSoundBitRates(values);
    page.check = [&values](LWindow& window) { return Check(window, values); };
    return page;
}

EncoderPage DescribeAmvPage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    AmvOutputSettings& amv = settings.amv;
    EncoderPage page{.title = "AMV Encoding Settings", .helpArticle = 10261};
    // Sizes and frame rates come from fixed lists and nothing can be typed, so the page needs no
    // check.
    page.Append({SizeRow(101, "x", {{128, 96}, {128, 128}, {208, 176}}, amv.width, amv.height),
                 ListRow(103, "Frame Rate:", NumberChoices({10, 12, 16}), amv.frameRate)});
    RestoreBlock(page, 105, settings, &LVideoOutputSettings::amv);
    return page;
}

EncoderPage DescribeDpgPage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    constexpr int kAverage = 102;
    DpgOutputSettings& dpg = settings.dpg;
    EncoderPage page{.title = "DPG Encoding Settings"};
    page.Append({GroupRow(101, "Video")});
    page.Append(BitRateRows(kAverage, {1024, 768, 512, 256, 128, 64, 32}, dpg.averageBitRate, dpg.maxBitRate));
    RestoreBlock(page, 106, settings, &LVideoOutputSettings::dpg);
    page.check = [&dpg](LWindow&) -> PageVerdict {
        // An average of 0 passes this comparison with any maximum that is not negative, so the
        // test for a missing rate still has to follow.
        if (dpg.maxBitRate < dpg.averageBitRate)
            return PageRefusal{kAverage, "Average bitrate must be less than or equal to the maximum bitrate."};
        return CheckBitRateIsGiven({kAverage, dpg.averageBitRate});
    };
    return page;
}

EncoderPage DescribeDvPage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    DvOutputSettings& dv = settings.dv;
    EncoderPage page{.title = "DV Encoding Settings", .helpArticle = 10255};
    // The two radio rows share one flag: each stands for one of its values, false for NTSC and
    // true for PAL.
    page.Append({GroupRow(101, "Video"), RadioRow(103, "NTSC (US/Canada)", dv.pal, false),
                 RadioRow(104, "PAL", dv.pal, true), CheckRow(105, "Widescreen", dv.wideScreen)});
    RestoreBlock(page, 106, settings, &LVideoOutputSettings::dv);
    return page;
}

} // namespace tolvane
