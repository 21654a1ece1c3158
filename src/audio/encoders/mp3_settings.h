// The user's choices for MP3 encoding.
#pragma once

#include <array>

namespace tolvane {

enum class Mp3ChannelMode { Stereo = 0, Joint = 1, Force = 2, Mono = 3, Auto = 4 };

// In kbit/s, like all rates here.
inline constexpr std::array kMp3BitRates = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

// Rates below the first exist only at low sample rates, and rates above the second only at high ones.
inline constexpr int kLeastMpeg1BitRate = 32;
inline constexpr int kMostMpeg2BitRate = 160;

// Below this rate only mono is offered.
inline constexpr int kMp3MinStereoBitRate = 24;

enum class Mp3SettingsProblem { None, MaximumBelowMinimum, RangeTooWide };

// As constructed, it holds the defaults.
struct Mp3EncoderSettings {
    static constexpr int kAverageBitRateMethod = 2;

    bool constantBitRate = true;
    int cbrBitRate = 224;
    bool highQuality = true;
    int vbrMinBitRate = 32;
    int vbrMaxBitRate = 320;
    int vbrQuality = 3; // 0 is the best, 9 the worst
    bool errorProtection = false;
    Mp3ChannelMode channelMode = Mp3ChannelMode::Auto;

    // Stored with the rest, but without a control in the options dialog.
    int quality = 3;
    int bitRateControlMethod = 1;
    int lowpass = 0;
    int abrBitRate = 224;

    // What is wrong with the variable bit rate's range, where that is in use.
    Mp3SettingsProblem Validate() const;
    void Save() const;

    bool operator==(const Mp3EncoderSettings&) const = default;
};

Mp3EncoderSettings ReadMp3EncoderSettings();

} // namespace tolvane
