/*
 * Makes the rows for video quality, bit rate, lossless export and key frames, and checks what was
 * entered in them. One combo box serves both quality and bit rate: its first entries are the
 * quality levels, the rest are rates, and useQuality records which kind was chosen. Checks return
 * nullopt to accept, or a refusal with the id of the field at fault and a message. Bit rates are
 * checked in the stored record, so the rows must be stored first, but the key frame interval is
 * read from the page itself.
 */
#include "app/video/settings/video_quality.h"

#include "base/format.h"
#include "base/text.h"

namespace tolvane {
namespace {

// From the best level down.
constexpr std::string_view kQualityLevels[kBestQuality + 1] = {
    "High Quality / Larger Filesize", "Default Quality / Filesize",           "Medium Quality / Average Filesize",
    "Low Quality / Smaller Filesize", "Very Low Quality / Smallest Filesize",
};

constexpr int kQualityListWidth = 256;
constexpr int kLowestMpegBitRate = 24;
constexpr int kLongestKeyFrameInterval = 30000;

// The entry's index, whether it was there already or not.
int AddBitRateEntry(LWindow& page, int id, int bitRate)
{
    return page.AddComboBoxItem(id, FormatString("%d kbps", bitRate));
}

} // namespace

PageChoices MpegSoundBitRateChoices()
{
    return NumberChoices({32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384});
}

PageChoices LowSoundBitRateChoices()
{
    return NumberChoices({4, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256});
}

// Extends a number combo box with its own create, load and store. It passes no suggestions on,
// since the levels have to come first: load relies on their positions.
PageRow QualityRow(int id, std::string_view label, std::vector<int> bitRates, bool& useQuality, int& quality,
                   int& bitRate)
{
    PageRow row = NumberComboRow(id, label, {}, bitRate).Width(kQualityListWidth);
    // Keeps the former create closure inside the new one, so the combo box is made and set up
    // before its entries are added.
    row.create = [id, addComboBox = row.create, bitRates = std::move(bitRates)](LWindow& page) {
        addComboBox(page);
        page.AddComboBoxItems(id, {std::begin(kQualityLevels), std::end(kQualityLevels)});
        for (const int rate : bitRates)
            AddBitRateEntry(page, id, rate);
    };
    // The references are captured as such and stay valid as long as the record does. The id is a
    // parameter of this function and has to be copied.
    row.load = [&, id](LWindow& page) {
        // The list runs from the best level down, so the index is the quality subtracted from the
        // best: with five levels, quality 4 is entry 0 and quality 3 is entry 1. Clamping keeps a
        // stray stored number from selecting a bit rate. A rate outside the presets, such as 3000,
        // is added as "3000 kbps" and then selected.
        page.SelectComboBoxItem(id, useQuality ? kBestQuality - std::clamp(quality, 0, kBestQuality)
                                               : AddBitRateEntry(page, id, bitRate));
    };
    // Updates either the quality or the bit rate and leaves the other as it was. "Default Quality
    // / Filesize" stands at position 1 and gives quality 3, while "3000 kbps" gives bit rate 3000.
    row.store = [&, id](LWindow& page) {
        const std::string text = page.GetComboBoxText(id);
        const auto* level = std::ranges::find(kQualityLevels, text);
        useQuality = level != std::end(kQualityLevels);
        if (useQuality)
            quality = kBestQuality - int(level - kQualityLevels);
        else
            bitRate = ParseInt(text);
    };
    return row;
}

PageRow LosslessRow(int id, int& losslessType)
{
    return ListRow(id,
                   "Lossless Export:", IndexChoices({"Auto Detect", "Use Lossless Export", "Off (Re-encode Video)"}),
                   losslessType);
}

std::vector<PageRow> KeyFrameRows(int id, VideoRateControl& rate)
{
    const auto focusField = [id](LWindow& page) {
        // The number field is enabled only while the box is checked, so the controls are updated
        // before the field is given the focus.
        page.UpdateControls();
        if (page.IsChecked(id))
            page.SetDefaultControl(id + 2);
    };
    return {
        CheckRow(id, "Maximum key frame interval (frames):", rate.useKeyFrameInterval).OnChange(focusField),
        StepperRow(id + 1, "", rate.keyFrameInterval, 1, kLongestKeyFrameInterval)
            .BesidePrevious()
            .EnabledIf(IsChecked(id)),
    };
}

PageVerdict CheckKeyFrameRows(const LWindow& page, int id)
{
    // Takes the raw number, because the stored interval is already confined to the stepper's range
    // and would not show a typed 0. The interval does not matter while the box is unchecked.
    const int interval = page.GetUpDownRawValue(id + 1);
    if (!page.IsChecked(id) || interval >= 1)
        return std::nullopt;
    return PageRefusal{id + 2, FormatString("Key frame interval %i is invalid. It must be 1 or higher.", interval),
                       true};
}

PageVerdict ValidateVideoBitrateRange(int id, int bitRate, int minimum, int maximum)
{
    // Both limits are allowed values.
    if (bitRate >= minimum && bitRate <= maximum)
        return std::nullopt;
    return PageRefusal{id, FormatString("Wrong video bitrate specified, must be from %d to %d", minimum, maximum)};
}

PageVerdict CheckBitRateIsGiven(BitRateField field)
{
    if (field.value > 0)
        return std::nullopt;
    return PageRefusal{field.id, "Wrong bitrate specified, must be a number of 1 or more"};
}

PageVerdict CheckAverageAndMaximum(BitRateField average, BitRateField maximum, int highest)
{
    // Both ranges are tested before the two are compared, and the first refusal wins. With a
    // highest rate of 9000, an average of 8000 and a maximum of 6000 both pass here, and the
    // average is then refused for exceeding the maximum.
    for (const BitRateField& field : {average, maximum}) {
        if (PageVerdict refusal = ValidateVideoBitrateRange(field.id, field.value, kLowestMpegBitRate, highest))
            return refusal;
    }
    return CheckAverageNotAboveMaximum(average, maximum);
}

PageVerdict CheckAverageNotAboveMaximum(BitRateField average, BitRateField maximum)
{
    // Equal rates are accepted.
    if (average.value <= maximum.value)
        return std::nullopt;
    return PageRefusal{average.id,
                       "Wrong average video bitrate specified, should be less or equal to the maximum bitrate"};
}

std::vector<PageRow> VideoQualityPanel::Rows(VideoRateControl& rate, bool withKeyFrames)
{
    std::vector<PageRow> rows{
        BitRateRow(rate.useQuality, rate.quality, rate.bitRate),
        LosslessRow(kLossless, rate.losslessType),
    };
    if (withKeyFrames)
        std::ranges::move(KeyFrameRows(kUseKeyFrames, rate), std::back_inserter(rows));
    return rows;
}

// The key frame check also runs for a page built without those rows, where it passes as long as
// the absent box reads as unchecked.
PageVerdict VideoQualityPanel::Check(const LWindow& page, const VideoRateControl& rate, int highest)
{
    if (PageVerdict refusal = CheckKeyFrameRows(page, kUseKeyFrames))
        return refusal;
    return CheckBitRate(rate.useQuality, rate.bitRate, highest);
}

PageRow VideoQualityPanel::BitRateRow(bool& useQuality, int& quality, int& bitRate)
{
    return QualityRow(kQuality, "Video Quality/Bitrate (kbps):", {40000, 25000, 10000, 5000, 2000, 1000, 500},
                      useQuality, quality, bitRate);
}

PageVerdict VideoQualityPanel::CheckBitRate(bool useQuality, int bitRate, int highest)
{
    // With a quality level chosen, the bit rate is only a leftover from earlier and must not block
    // the page.
    return useQuality ? std::nullopt : ValidateVideoBitrateRange(kQuality, bitRate, 1, highest);
}

bool RunAviCodecSettingsDialog(LWindow* parent, LVideoOutputSettings& settings, CodecId codec)
{
    const bool isH264 = codec == CodecId::H264;
    // Refers into the caller's settings, so the rows edit them directly. Any codec other than
    // H.264 uses the MPEG-4 values, and its page has no key frame rows.
    VideoRateControl& rate = isH264 ? settings.avi.h264 : settings.avi.mpeg4;
    return RunEncoderPage(parent, settings,
                          {.title = isH264 ? "H.264 Encoding Settings" : "MPEG4 Encoding Settings",
                           .helpArticle = isH264 ? 10251 : 10141,
                           .width = 640,
                           .rows = VideoQualityPanel::Rows(rate, isH264),
                           .check = [&rate](LWindow& page) { return VideoQualityPanel::Check(page, rate); }});
}

} // namespace tolvane
