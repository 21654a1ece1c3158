// Turns the frames of an FFmpeg sound decoder into interleaved floats of one rate and channel count, whatever each
// frame comes in: a broadcast may change all of that from one programme to the next.
#pragma once

#include "codec/ffmpeg.h"

#include <tuple>
#include <vector>

namespace tolvane {

class SampleConverter {
public:
    // Other channel counts are folded as a sound source's conversion does.
    SampleConverter(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels) {}

    // Empty on failure.
    std::vector<float> Convert(const AVFrame& frame);

    // Drops what the resampler holds back.
    void Reset() { m_resampler.reset(); }

private:
    bool PrepareResampler(const AVFrame& frame);

    int m_sampleRate;
    int m_channels;
    SwrContextPtr m_resampler;
    std::tuple<int, int, int> m_resamplerInput;
    std::vector<uint8_t> m_converted;
};

} // namespace tolvane
