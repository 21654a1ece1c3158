// The rows and checks for quality and bit rate that several pages share.
#pragma once

#include "app/video/settings/encoder_page.h"

namespace tolvane {

inline constexpr char kMaximumBitRateTip[] =
    "A higher maximum bitrate will increase the picture quality and file size.";
inline constexpr char kAverageBitRateTip[] =
    "Higher values increase the quality and file size, but cannot exceed the max bitrate.";

// In kbit/s.
PageChoices MpegSoundBitRateChoices();
PageChoices LowSoundBitRateChoices();

// An editable list of the five quality levels, followed by bit rates in kbit/s. A text that is no level is stored as
// the bit rate that it begins with.
PageRow QualityRow(int id, std::string_view label, std::vector<int> bitRates, bool& useQuality, int& quality,
                   int& bitRate);

PageRow LosslessRow(int id, int& losslessType);

// A check box, and beside it a number input with the next two ids.
std::vector<PageRow> KeyFrameRows(int id, VideoRateControl& rate);
PageVerdict CheckKeyFrameRows(const LWindow& page, int id);

PageVerdict ValidateVideoBitrateRange(int id, int bitRate, int minimum, int maximum);

struct BitRateField {
    int id;
    int value;
};

// For a field without a range, which still must hold a number.
PageVerdict CheckBitRateIsGiven(BitRateField field);

// Both lie between 24 and `highest`, and the average is not above the maximum.
PageVerdict CheckAverageAndMaximum(BitRateField average, BitRateField maximum, int highest);
PageVerdict CheckAverageNotAboveMaximum(BitRateField average, BitRateField maximum);

// Quality or bit rate, lossless export and perhaps the key frames of an H.264 or MPEG-4 encoder.
struct VideoQualityPanel {
    enum Id { kQuality = 10002, kLossless = 10004, kUseKeyFrames = 10008, kKeyFrames = 10009 };

    static constexpr int kHighestBitRate = 50000;

    static std::vector<PageRow> Rows(VideoRateControl& rate, bool withKeyFrames);
    // `highest` is the most that the format carries, if that is less than the panel's own limit.
    static PageVerdict Check(const LWindow& page, const VideoRateControl& rate, int highest = kHighestBitRate);

    // The first row alone.
    static PageRow BitRateRow(bool& useQuality, int& quality, int& bitRate);
    static PageVerdict CheckBitRate(bool useQuality, int bitRate, int highest = kHighestBitRate);
};

// The panel in a dialog of its own, for the AVI block's values of that codec: H.264 or MPEG-4.
bool RunAviCodecSettingsDialog(LWindow* parent, LVideoOutputSettings& settings, CodecId codec);

} // namespace tolvane
