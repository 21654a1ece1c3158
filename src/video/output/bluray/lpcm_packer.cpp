#include "video/output/bluray/lpcm_packer.h"

#include "audio/sources/sample_conversion.h"

#include <array>

namespace tolvane {
namespace {

constexpr int kStereo = 2;
constexpr size_t kPacketSamples = 960;
constexpr size_t kSampleBytes = 3;

constexpr int kStereoAssignment = 0x30;
constexpr int kTwentyFourBits = 0xC0;
constexpr int kStartFlag = 0x20;

int RateCode(int sampleRate)
{
    return sampleRate == 48'000 ? 1 : sampleRate == 96'000 ? 4 : sampleRate == 192'000 ? 5 : 0;
}

} // namespace

LBluRayLpcmPacker::LBluRayLpcmPacker(int sampleRate, int channels)
    : m_sampleRate(sampleRate), m_channels(channels),
      m_rateCode(channels == 1 || channels == kStereo ? RateCode(sampleRate) : 0)
{}

bool LBluRayLpcmPacker::WriteSamples(const float* samples, int64_t frames)
{
    if (IsFailed())
        return false;
    m_samples.erase(m_samples.begin(), m_samples.begin() + ptrdiff_t(std::exchange(m_samplesTaken, 0)));
    if (m_channels == kStereo) {
        m_samples.insert(m_samples.end(), samples, samples + frames * kStereo);
    } else {
        for (const float sample : std::span(samples, size_t(frames)))
            m_samples.insert(m_samples.end(), kStereo, sample);
    }
    return true;
}

bool LBluRayLpcmPacker::EndOfInput()
{
    m_samples.resize(RoundUp(m_samples.size(), kPacketSamples));
    return !IsFailed();
}

bool LBluRayLpcmPacker::ReceivePacket(LMediaPacket& packet)
{
    if (m_samples.size() - m_samplesTaken < kPacketSamples)
        return false;
    std::array<int32_t, kPacketSamples> samples;
    FloatToInt32Samples(samples.data(), m_samples.data() + m_samplesTaken, kPacketSamples);
    m_samplesTaken += kPacketSamples;

    ByteWriter out(std::move(packet.data));
    out.Clear();
    out.U16Be(kPacketSamples * kSampleBytes);
    out.U8(uint64_t(kStereoAssignment | m_rateCode));
    out.U8(kTwentyFourBits | (m_framesPacked == 0 ? kStartFlag : 0));
    uint8_t* byte = out.Claim(kPacketSamples * kSampleBytes).data();
    for (const int32_t sample : samples) {
        *byte++ = uint8_t(sample >> 24);
        *byte++ = uint8_t(sample >> 16);
        *byte++ = uint8_t(sample >> 8);
    }

    packet = {m_framesPacked, m_framesPacked, 1, m_sampleRate, LMediaPacket::kKeyFrame, out.Take()};
    m_framesPacked += kPacketSamples / kStereo;
    return true;
}

} // namespace tolvane
