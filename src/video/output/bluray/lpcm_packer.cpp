/*
 * Turns float samples into LPCM packets of a fixed size, each a 4-byte header and 2880 bytes of
 * sound. WriteSamples queues samples as stereo, ReceivePacket takes one packet's worth at a time
 * until it returns false, and EndOfInput fills up the last packet. Each packet is stamped with the
 * number of stereo frames before it, so the stamps run on without gaps.
 */
#include "video/output/bluray/lpcm_packer.h"

#include "audio/sources/sample_conversion.h"

#include <array>
#include <utility>

namespace tolvane {
namespace {

constexpr int kStereo = 2;
constexpr size_t kPayloadBytes = 2880;
// Two bytes is the smaller sample size, so this is the larger packet: 1440 samples, against 960 of
// 24 bits.
constexpr size_t kMostPacketSamples = kPayloadBytes / 2;

constexpr int kStereoAssignment = 0x30;
constexpr int kSixteenBits = 0x40;
constexpr int kTwentyFourBits = 0xC0;
constexpr int kStartFlag = 0x20;

int RateCode(int sampleRate)
{
    // 0 doubles as the mark of failure, for which IsFailed tests.
    return sampleRate == 48'000 ? 1 : sampleRate == 96'000 ? 4 : sampleRate == 192'000 ? 5 : 0;
}

void Pack16(uint8_t* out, std::span<const float> samples)
{
    std::array<int16_t, kMostPacketSamples> values;
    FloatToInt16Samples(values.data(), samples.data(), samples.size());
    for (const int16_t value : std::span(values).first(samples.size())) {
        *out++ = uint8_t(value >> 8);
        *out++ = uint8_t(value);
    }
}

// The disc wants its samples big-endian; the converter rounds, so 24-bit sources come back to the bit.
void Pack24(uint8_t* out, std::span<const float> samples)
{
    FloatToInt24Samples(out, samples.data(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        std::swap(out[3 * i], out[3 * i + 2]);
}

} // namespace

LBluRayLpcmPacker::LBluRayLpcmPacker(int sampleRate, int channels, Depth depth)
    : m_sampleRate(sampleRate), m_channels(channels),
      m_rateCode(channels == 1 || channels == kStereo ? RateCode(sampleRate) : 0), m_depth(depth)
{}

bool LBluRayLpcmPacker::WriteSamples(const float* samples, int64_t frames)
{
    if (IsFailed())
        return false;
    // Packed samples are dropped here and not in ReceivePacket, so a run of packets costs only one
    // move of the rest.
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
    // The size still counts packed samples, but those make whole packets, so rounding it up pads
    // just the last one, with silence. An empty queue stays empty.
    m_samples.resize(RoundUp(m_samples.size(), kPayloadBytes / GetSampleBytes()));
    return !IsFailed();
}

bool LBluRayLpcmPacker::ReceivePacket(LMediaPacket& packet)
{
    const size_t count = kPayloadBytes / GetSampleBytes();
    if (m_samples.size() - m_samplesTaken < count)
        return false;
    const std::span<const float> samples = std::span(m_samples).subspan(m_samplesTaken, count);
    m_samplesTaken += count;

    const bool isShallow = m_depth == Depth::Bits16;
    ByteWriter out(std::move(packet.data));
    out.Clear();
    out.U16Be(kPayloadBytes);
    out.U8(uint64_t(kStereoAssignment | m_rateCode));
    out.U8((isShallow ? kSixteenBits : kTwentyFourBits) | (m_framesPacked == 0 ? kStartFlag : 0));
    (isShallow ? Pack16 : Pack24)(out.Claim(kPayloadBytes).data(), samples);

    // Times count stereo frames at the sample rate: the second 24-bit packet has time 480, which
    // is 5 ms at 96 kHz.
    packet = {m_framesPacked, m_framesPacked, 1, m_sampleRate, LMediaPacket::kKeyFrame, out.Take()};
    m_framesPacked += int64_t(count) / kStereo;
    return true;
}

} // namespace tolvane
