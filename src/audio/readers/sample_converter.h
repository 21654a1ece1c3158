// Turns the frames of an FFmpeg sound decoder into interleaved floats of one rate and channel count, whatever each
// frame comes in: a broadcast may change all of that from one programme to the next.
#pragma once

#include "codec/ffmpeg.h"

#include <tuple>
#include <vector>

namespace tolvane {

class SampleConverter {
public:
    // FFmpeg's mixing keeps the level of every channel, which may clip; ours folds channels as a sound source's
    // conversion does.
    enum class Mixing { FFmpeg, Folding };
    SampleConverter(int sampleRate, int channels, Mixing mixing = Mixing::FFmpeg)
        : m_sampleRate(sampleRate), m_channels(channels), m_mixing(mixing)
    {}

    // Empty on failure.
    std::vector<float> Convert(const AVFrame& frame);

    // Drops what the resampler holds back.
    void Reset() { m_resampler.reset(); }

private:
    bool PrepareResampler(const AVFrame& frame);

    int m_sampleRate;
    int m_channels;
    Mixing m_mixing;
    SwrContextPtr m_resampler;
    std::tuple<int, int, int> m_resamplerInput;
    std::vector<uint8_t> m_converted;
};

} // namespace tolvane
