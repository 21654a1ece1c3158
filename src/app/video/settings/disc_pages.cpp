// The pages for video DVDs and Blu-ray discs.
#include "app/video/settings/encoder_pages.h"
#include "app/video/settings/video_quality.h"

namespace tolvane {
namespace {

constexpr int kCustomQuality = 108;
constexpr int kMaximumBitRate = 109;
constexpr int kAverageBitRate = 111;
// The upper limit handed to the check of the page, equal to the highest rate that the lists and
// the high quality preset offer.
constexpr int kHighestDvdBitRate = 9000;

// Returns an action that changes the two combo boxes and not the settings; the numbers get there
// when the dialog stores its rows. The action outlives this call, so it holds copies of both
// numbers.
PageAction SetBitRates(int maximum, int average)
{
    return [=](LWindow& page) {
        page.SetComboBoxInt(kMaximumBitRate, maximum);
        page.SetComboBoxInt(kAverageBitRate, average);
    };
}

// Rows bound to the same setting form one choice: two for vob.pal, and three for vob.quality with
// the values 0 to 2. The custom row has no action, so choosing it leaves the last preset's numbers
// in the boxes as a start for editing.
std::vector<PageRow> DvdPresetRows(VobOutputSettings& vob)
{
    return {
        GroupRow(101, "TV System"),
        RadioRow(103, "NTSC", vob.pal, false)
            .Tip("NTSC is the TV standard used in the US, Japan and some other countries. Check your DVD player for "
                 "the format it supports."),
        RadioRow(104, "PAL", vob.pal, true)
            .BesidePrevious()
            .Tip("PAL is the system used in Europe, Australia and many other countries. Check your DVD player for the "
                 "format it supports."),

        GroupRow(105, "Quality"),
        RadioRow(106, "High Quality (slow encoding and larger size)", vob.quality, 0)
            .OnChange(SetBitRates(9000, 4000))
            .Tip("This will encode your movies using the highest quality. This will mean slow encoding times and "
                 "larger file sizes but a better video. Use this for high action videos."),
        RadioRow(107, "Medium Quality (faster encoding and moderate size)", vob.quality, 1)
            .OnChange(SetBitRates(4000, 1150))
            .Tip("This will use a medium quality, with faster encoding and smaller file sizes. This is fine for slow "
                 "action videos."),
        RadioRow(kCustomQuality, "Custom settings (may produce a non-compliant DVD)", vob.quality, 2)
            .Tip("Here you can customize the encoding of your video, mainly consider the interlaced option if your "
                 "movie is scrambled."),
    };
}

std::vector<PageRow> DvdCustomRows(VobOutputSettings& vob)
{
    const std::vector<int> videoRates{9000, 4000, 2520, 1150};
    std::vector<PageRow> rows{
        NumberComboRow(kMaximumBitRate, "Maximum Video Bitrate:", videoRates, vob.maxBitRate).Tip(kMaximumBitRateTip),
        NumberComboRow(kAverageBitRate, "Average Video Bitrate:", videoRates, vob.averageBitRate)
            .Tip(kAverageBitRateTip),
        ListRow(113, "Audio Bitrate:", MpegSoundBitRateChoices(), vob.audioBitRate)
            .Width(120)
            .Tip("This is the bitrate of the soundtrack. Generally a value of 128-192 is acceptable. Lower will have "
                 "noticeable effects and higher will have little effect."),
        CheckRow(115, "Two Pass Encoding", vob.twoPass)
            .Tip("This means the encoding will scan the file twice to distribute the bit of the average and maximum "
                 "bitrate across time. If considerably slows the encoding but significantly increases the quality of "
                 "the video for fast moving scenes."),
        CheckRow(116, "Interlaced Video", vob.interlaced)
            .Tip("A standard TV image is interlaced, while some high definition videos (and most downloaded videos) "
                 "are progressive (i.e. not interlaced). Select this appropriately."),
    };
    // The dialog leaves out disabled rows when it stores. After the high quality preset these rows
    // are disabled but show 9000 and 4000, and without alwaysStored those numbers would not reach
    // the settings. The sound bit rate and the two check boxes are stored as they stand, since a
    // preset does not change them.
    for (PageRow& row : rows) {
        row.enabledIf = IsChecked(kCustomQuality);
        row.alwaysStored = true; // a preset is kept as its numbers
    }
    return rows;
}

} // namespace

EncoderPage DescribeDvdPage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    // The rows and the functions below keep references to this block, so the settings must live at
    // least as long as the page.
    VobOutputSettings& vob = settings.vob;
    EncoderPage page{.title = "DVD Video Encoder Settings", .helpArticle = 10166, .restoreDefaultsId = 118};
    // The order of the calls is the order on the page: the presets stand above the numbers that
    // they fill in.
    page.Append(DvdPresetRows(vob));
    page.Append(DvdCustomRows(vob));
    page.restoreDefaults = [&vob](const LVideoOutputSettings& defaults) { vob = defaults.vob; };
    // Reads the settings and not the controls, which works because the dialog stores its rows
    // first and puts the old settings back on a refusal. Each rate is passed with the id of its
    // control, so that a verdict can name the one at fault.
    page.check = [&vob](LWindow&) {
        return CheckAverageAndMaximum({kAverageBitRate, vob.averageBitRate}, {kMaximumBitRate, vob.maxBitRate},
                                      kHighestDvdBitRate);
    };
    return page;
}

EncoderPage DescribeBluRayPage(LVideoOutputSettings& settings, const SourceAudioInfo*)
{
    M2tsOutputSettings& m2ts = settings.m2ts;
    EncoderPage page{.title = "Blu-ray Video Encoding Settings", .helpArticle = 10258, .restoreDefaultsId = 108};
    page.Append({GroupRow(101, "Video Quality")});
    page.Append(VideoQualityPanel::Rows(m2ts.rateControl, false));
    // The four buttons share m2ts.frameRate, and each stands for one value of BluRayFrameRate. A
    // new rate needs a row of its own here, or a stored value would match no button.
    page.Append({
        GroupRow(103, "Format"),
        RadioRow(104, "Progressive-scan, 24fps", m2ts.frameRate, int(BluRayFrameRate::Film))
            .Tip("23.976 frames/second progressive, best for film"),
        RadioRow(105, "Interlaced, 25fps", m2ts.frameRate, int(BluRayFrameRate::Pal))
            .Tip("25 frames/second (50 fields/s) interlaced, may be better for high-framerate sources"),
        RadioRow(106, "Interlaced, 30fps", m2ts.frameRate, int(BluRayFrameRate::Ntsc))
            .Tip("29.97 frames/second (59.94 fields/s) interlaced, may be better for high-framerate sources"),
        RadioRow(107, "Auto Select", m2ts.frameRate, int(BluRayFrameRate::Automatic))
            .Tip("Program automatically selects the best output framerate for the video"),
    });
    // Replaces the whole block, so the rate control shown by the quality panel goes back to its
    // defaults together with the frame rate.
    page.restoreDefaults = [&m2ts](const LVideoOutputSettings& defaults) { m2ts = defaults.m2ts; };
    // The quality rows come from VideoQualityPanel, and so does their check; this page adds only
    // the limit for Blu-ray.
    page.check = [&m2ts](LWindow& window) {
        return VideoQualityPanel::Check(window, m2ts.rateControl, kBluRayMaxVideoBitRate);
    };
    return page;
}

} // namespace tolvane
