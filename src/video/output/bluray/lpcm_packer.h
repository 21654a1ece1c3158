// Packs samples into the frames of Blu-ray's LPCM: stereo, big-endian.
#pragma once

#include "video/output/stages.h"

namespace tolvane {

class LBluRayLpcmPacker final : public LAudioEncoder {
public:
    enum class Depth { Bits16, Bits24 };

    // Failed unless the rate is 48, 96 or 192 kHz, with one or two channels. Mono goes to both sides.
    LBluRayLpcmPacker(int sampleRate, int channels, Depth depth = Depth::Bits24);

    bool WriteSamples(const float* samples, int64_t frames) override;
    bool EndOfInput() override;
    bool ReceivePacket(LMediaPacket& packet) override;
    bool IsFailed() const override { return m_rateCode == 0; }

private:
    size_t GetSampleBytes() const { return m_depth == Depth::Bits16 ? 2 : 3; }

    int m_sampleRate;
    int m_channels;
    int m_rateCode;
    Depth m_depth;
    std::vector<float> m_samples; // in stereo
    size_t m_samplesTaken = 0;
    int64_t m_framesPacked = 0;
};

} // namespace tolvane
