/*
 * Loads, checks and stores the MP3 settings. Reading and saving go through one list of names and
 * fields, so a field added there is covered by both. Validate reports a bad bit rate range, while
 * reading mends one that is too wide.
 */
#include "audio/encoders/mp3_settings.h"

#include "base/settings.h"

namespace tolvane {
namespace {

constexpr std::string_view kSection = "MP3Encoder";

// Settings is deduced as const for saving and as plain for reading, so one list serves both.
template <class Settings, class Visit>
void ForEachField(Settings& settings, Visit visit)
{
    visit("ConstantBitRate", settings.constantBitRate);
    visit("CBRBitRate", settings.cbrBitRate);
    visit("HighQuality", settings.highQuality);
    visit("VBRMinBitRate", settings.vbrMinBitRate);
    visit("VBRMaxBitRate", settings.vbrMaxBitRate);
    visit("VBRQuality", settings.vbrQuality);
    visit("ErrorProtection", settings.errorProtection);
    visit("ChannelMode", settings.channelMode);
    visit("Quality", settings.quality);
    visit("BitRateControlMethod", settings.bitRateControlMethod);
    visit("Lowpass", settings.lowpass);
    visit("ABRBitRate", settings.abrBitRate);
}

bool IsRangeTooWide(const Mp3EncoderSettings& settings)
{
    // No MPEG version has both ends of such a range, 8 to 320 kbit/s for example: MPEG-2 lacks the
    // top and MPEG-1 the bottom.
    return settings.vbrMaxBitRate > kMostMpeg2BitRate && settings.vbrMinBitRate < kLeastMpeg1BitRate;
}

} // namespace

Mp3SettingsProblem Mp3EncoderSettings::Validate() const
{
    // The minimum and maximum bind only a variable bit rate, so the other modes pass whatever
    // these hold.
    if (constantBitRate || bitRateControlMethod == kAverageBitRateMethod)
        return Mp3SettingsProblem::None;
    if (IsRangeTooWide(*this))
        return Mp3SettingsProblem::RangeTooWide;
    return vbrMaxBitRate < vbrMinBitRate ? Mp3SettingsProblem::MaximumBelowMinimum : Mp3SettingsProblem::None;
}

void Mp3EncoderSettings::Save() const
{
    LStringMap values;
    // Switches and enumerations are stored as numbers too, a switch as 0 or 1.
    ForEachField(*this, [&](const char* name, auto value) { values[name] = IntToString(static_cast<int>(value)); });
    SetSettings(kSection, values);
}

Mp3EncoderSettings ReadMp3EncoderSettings()
{
    Mp3EncoderSettings settings;
    ForEachField(settings, []<class T>(const char* name, T& value) {
        // The field still holds its initial value here, which serves as the default of the
        // setting.
        value = Setting<T>{kSection, name, value}.Get();
    });
    // The maximum is kept and the minimum raised. A maximum below the minimum is left for Validate
    // to report.
    if (IsRangeTooWide(settings))
        settings.vbrMinBitRate = kLeastMpeg1BitRate;
    return settings;
}

} // namespace tolvane
