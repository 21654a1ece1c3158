/*
 * Converts each decoded frame with a swresample context that is kept while the format, rate and
 * channel count of the frames stay the same. Convert has PrepareResampler check or rebuild the
 * context, then resamples into a byte buffer reused from call to call. Since the context holds
 * samples back between calls, frames must come in their order.
 */
#include "audio/readers/sample_converter.h"

#include "audio/effects/sound_effects.h"
#include "audio/sources/sample_conversion.h"

namespace tolvane {

std::vector<float> SampleConverter::Convert(const AVFrame& frame)
{
    // What the resampler cannot do for want of memory would be silence.
    const AllocationWatch allocations;
    if (!PrepareResampler(frame)) {
        allocations.ThrowIfRanShort();
        return {};
    }
    // An upper bound that counts in what the resampler holds back; an error, which is negative,
    // becomes no room.
    const int room = std::max(swr_get_out_samples(m_resampler.get(), frame.nb_samples), 0);
    m_converted.resize(size_t(room) * m_channels * sizeof(float));
    uint8_t* out = m_converted.data();
    const int frames =
        swr_convert(m_resampler.get(), &out, room, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (frames < 0)
        allocations.ThrowIfRanShort();

    std::vector<float> samples(size_t(std::max(frames, 0)) * m_channels);
    PcmToFloatSamples(PcmFormat::Float32Le, samples.data(), m_converted.data(), samples.size());
    return samples;
}

bool SampleConverter::PrepareResampler(const AVFrame& frame)
{
    const std::tuple input{frame.format, frame.sample_rate, frame.ch_layout.nb_channels};
    if (m_resampler && input == m_resamplerInput)
        return true;
    // Kept even if the build below fails: the context is null then, so the next frame tries again.
    m_resamplerInput = input;

    // With the usual layouts on both sides, equal channel counts are passed through unmixed.
    AVChannelLayout from = {}, to = {};
    av_channel_layout_default(&from, frame.ch_layout.nb_channels);
    av_channel_layout_default(&to, m_channels);
    SwrContext* resampler = nullptr;
    swr_alloc_set_opts2(&resampler, &to, AV_SAMPLE_FMT_FLT, m_sampleRate, &from, AVSampleFormat(frame.format),
                        frame.sample_rate, 0, nullptr);
    m_resampler.reset(resampler);
    const int inputChannels = frame.ch_layout.nb_channels;
    if (m_resampler && inputChannels != m_channels) {
        // One row of input weights for each output channel: 6 channels to 2 make 12 weights, with
        // a stride of 6. swresample takes a matrix only before swr_init.
        std::vector<double> weights;
        for (const std::vector<float>& row : MakeMixMatrix(inputChannels, m_channels))
            weights.insert(weights.end(), row.begin(), row.end());
        if (swr_set_matrix(resampler, weights.data(), inputChannels) < 0)
            m_resampler.reset();
    }
    if (m_resampler && swr_init(resampler) < 0)
        m_resampler.reset();
    return m_resampler != nullptr;
}

} // namespace tolvane
