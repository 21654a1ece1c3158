#include "audio/codec_programs/codec_formats.h"

#include "base/bits.h"
#include "base/rational.h"

#include <cstdlib>

namespace tolvane {
namespace {

constexpr int kAacSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};

// ISO/IEC 14496-3 table 4.82: the lowest rate that each index stands for.
constexpr int kAacIndexFloors[] = {92017, 75132, 55426, 46009, 37566, 27713, 23004, 18783, 13856, 11502, 9391};

// ISO/IEC 14496-3 table 1.19.
int ChannelConfigurationField(int channels)
{
    return channels <= 6 ? channels : channels == 8 ? 7 : 8;
}

} // namespace

size_t AmrFrameBytes(uint8_t header)
{
    constexpr uint8_t kPayloadBytes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5};
    return 1 + kPayloadBytes[header >> 3 & 15];
}

int NearestAacSampleRate(int sampleRate)
{
    return NearestOf(kAacSampleRates, sampleRate);
}

int AacSampleRateIndex(int sampleRate)
{
    return static_cast<int>(std::count_if(std::begin(kAacIndexFloors), std::end(kAacIndexFloors),
                                          [&](int floor) { return sampleRate < floor; }));
}

int AacChannelConfiguration(int channels)
{
    return std::min(channels, 6);
}

// ISO/IEC 14496-3 1.6.2.1.
LByteBuffer MakeAudioSpecificConfig(int objectType, int sampleRate, int channels)
{
    ByteWriter bytes;
    BitWriter out(bytes);
    out.Bits(5, objectType);
    out.Bits(4, AacSampleRateIndex(sampleRate));
    out.Bits(4, ChannelConfigurationField(channels));
    out.Bits(3, 0); // frames of 1024 samples, no core coder, no extension
    return bytes.Take();
}

// ISO/IEC 14496-3 1.A.2.2.
LByteBuffer MakeAdtsHeader(int sampleRate, int channels, size_t payloadBytes)
{
    constexpr size_t kHeaderBytes = 7;
    ByteWriter bytes;
    BitWriter out(bytes);
    out.Bits(16, 0xFFF1); // sync word, MPEG-4, no CRC
    out.Bits(2, kAacLowComplexity - 1);
    out.Bits(4, AacSampleRateIndex(sampleRate));
    out.Bit(false); // private
    out.Bits(3, ChannelConfigurationField(channels));
    out.Bits(4, 0); // originality and copyright
    out.Bits(13, kHeaderBytes + payloadBytes);
    out.Bits(11, 0x7FF); // variable bit rate
    out.Bits(2, 0);      // one block
    return bytes.Take();
}

} // namespace tolvane
