// What both ends of a codec program's pipes know about AMR-NB (RFC 4867 section 5) and AAC (ISO/IEC 14496-3).
#pragma once

#include "base/bytes.h"

namespace tolvane {

inline constexpr std::string_view kAmrMagic = "#!AMR\n";
inline constexpr int kAmrSampleRate = 8000;
inline constexpr int kAmrFrameSamples = 160;

struct AmrMode {
    int bitRate; // bit/s
    std::string_view name;
};

// By frame type.
inline constexpr AmrMode kAmrModes[] = {{4750, "MR475"}, {5150, "MR515"}, {5900, "MR59"},   {6700, "MR67"},
                                        {7400, "MR74"},  {7950, "MR795"}, {10200, "MR102"}, {12200, "MR122"}};

// The size of the frame that starts with this byte, which is counted too.
size_t AmrFrameBytes(uint8_t header);

inline constexpr int kAacFrameSamples = 1024;
inline constexpr int kAacLowComplexity = 2; // an audio object type

int NearestAacSampleRate(int sampleRate);
int AacSampleRateIndex(int sampleRate);

// The channels that an AAC stream of ours gets for a source of so many.
int AacChannelConfiguration(int channels);

LByteBuffer MakeAudioSpecificConfig(int objectType, int sampleRate, int channels);
LByteBuffer MakeAdtsHeader(int sampleRate, int channels, size_t payloadBytes);

} // namespace tolvane
