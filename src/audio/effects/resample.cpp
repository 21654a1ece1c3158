#include "audio/effects/sound_effects.h"
#include "base/rational.h"

#include <algorithm>
#include <numeric>
#include <soxr.h>
#include <vector>

namespace tolvane {
namespace {

// More than half the length of the filter, in frames of the lower of the two rates.
constexpr int64_t kRunUpFrames = 512;

// Beyond this ratio the rate of a file is nonsense, and the filter would take all memory.
constexpr int64_t kMaxRatio = 1024;

struct SoxrDeleter {
    void operator()(soxr_t resampler) const { soxr_delete(resampler); }
};

class LResampleSource final : public LSoundFilter {
public:
    // The band-limited curve overshoots the samples that it passes through, so the result counts as float data.
    LResampleSource(const LSoundSource& inner, int sampleRate)
        : LSoundFilter(inner, sampleRate, inner->GetChannels(), std::max(inner->GetMaxAmplitude(), kFloatAmplitude)),
          m_inRate(inner->GetSampleRate()), m_outRate(sampleRate),
          m_position(Rescale(inner->GetPosition(), m_outRate, m_inRate))
    {
        if (m_inRate > m_outRate * kMaxRatio || m_outRate > m_inRate * kMaxRatio)
            SetState(SoundState::CannotConvert);
    }

    int64_t GetPosition() const override { return m_position; }

    int64_t GetLength() const override
    {
        // The filter reads ahead, and must not take the present end of a growing source for silence.
        const int64_t reserve = IsGrowing() ? 2 * kSoundBlockFrames : 0;
        return Rescale(std::max<int64_t>(0, Inner().GetLength() - reserve), m_outRate, m_inRate);
    }

    void Seek(int64_t frame) override
    {
        if (frame != m_position)
            m_resampler.reset();
        m_position = frame;
    }

private:
    void ReadBlock(float* out, int64_t frames) override
    {
        const int64_t silent = std::clamp<int64_t>(-m_position, 0, frames);
        std::fill_n(out, frames * GetChannels(), 0.0f);
        if (silent < frames && IsUsable()) {
            if (!m_resampler || Inner().GetPosition() != m_innerPosition)
                Restart(m_position + silent);
            Resample(out + silent * GetChannels(), frames - silent);
        }
        m_position += frames;
        std::fill(out + std::clamp<int64_t>(GetLength() - (m_position - frames), 0, frames) * GetChannels(),
                  out + frames * GetChannels(), 0.0f);
    }

    // Starts a little earlier, at an instant that is a whole frame at both rates, so that the samples are the same
    // as those of a read from the beginning.
    void Restart(int64_t frame)
    {
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        m_resampler.reset(soxr_create(static_cast<double>(m_inRate), static_cast<double>(m_outRate), GetChannels(),
                                      nullptr, nullptr, &quality, nullptr));
        if (!m_resampler)
            return SetState(SoundState::CannotConvert);

        const int64_t period = m_outRate / std::gcd(m_inRate, m_outRate);
        const int64_t runUp = kRunUpFrames * std::max<int64_t>(1, m_outRate / m_inRate + 1);
        const int64_t start = std::max<int64_t>(0, frame - runUp) / period * period;
        m_innerPosition = Rescale(start, m_inRate, m_outRate);
        Inner().Seek(m_innerPosition);
        m_input.clear();
        m_inputUsed = 0;

        std::vector<float> discarded(kSoundBlockFrames * GetChannels());
        for (int64_t at = start; at < frame; at += kSoundBlockFrames)
            Resample(discarded.data(), std::min(frame - at, kSoundBlockFrames));
    }

    void Resample(float* out, int64_t frames)
    {
        const size_t channels = GetChannels();
        while (frames > 0 && IsUsable()) {
            size_t taken = 0;
            size_t made = 0;
            static constexpr float kNoInput = 0; // a null pointer would mean the end of the input
            const float* input = m_input.empty() ? &kNoInput : m_input.data() + m_inputUsed;
            if (soxr_process(m_resampler.get(), input, (m_input.size() - m_inputUsed) / channels, &taken, out, frames,
                             &made))
                return SetState(SoundState::CannotConvert);
            m_inputUsed += taken * channels;
            out += made * channels;
            frames -= static_cast<int64_t>(made);
            if (frames > 0 && m_inputUsed == m_input.size())
                ReadInput();
        }
    }

    void ReadInput()
    {
        m_input.resize(kSoundBlockFrames * GetChannels());
        Inner().Read(m_input.data(), kSoundBlockFrames);
        m_innerPosition = Inner().GetPosition();
        m_inputUsed = 0;
    }

    int64_t m_inRate;
    int64_t m_outRate;
    int64_t m_position;
    int64_t m_innerPosition = 0; // where we left the inner source, which others may hold and move too
    std::unique_ptr<soxr, SoxrDeleter> m_resampler;
    std::vector<float> m_input;
    size_t m_inputUsed = 0;
};

} // namespace

LSoundSource LResampleEffect::Apply(const LSoundSource& source, int sampleRate)
{
    if (sampleRate <= 0)
        sampleRate = kCdSampleRate;
    if (!source.IsUsable() || source->GetSampleRate() == sampleRate)
        return source;
    return LSoundSource::Make<LResampleSource>(source, sampleRate);
}

} // namespace tolvane
