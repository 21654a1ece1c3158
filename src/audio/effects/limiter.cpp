#include "audio/effects/sound_effects.h"
#include "audio/sources/sample_conversion.h"
#include "audio/sources/sound_time.h"

#include <algorithm>
#include <vector>

namespace tolvane {
namespace {

constexpr int kLookAheadMs = 5;
constexpr int kReleaseMs = 50;

// Integer samples reach one step further below zero than above it: 16 bits hold -1 as well as the default limit.
float FloorBelow(float limit)
{
    return -(limit + (1.0f - kIntegerAmplitude));
}

// The gain that brings every sample within floor..limit; 1 when they all are. A sample between the limit and the
// floor's magnitude, as float full scale +1 is, takes the top step when it is stored: it is no over, and turning down
// its frame for it would take the step at the bottom from a partner at -1.
float GainToFit(const float* samples, size_t count, float floor, float limit)
{
    float gain = 1.0f;
    for (size_t i = 0; i < count; ++i) {
        if (samples[i] > -floor)
            gain = std::min(gain, limit / samples[i]);
        else if (samples[i] < floor)
            gain = std::min(gain, floor / samples[i]);
    }
    return gain;
}

// The gain is the highest curve that stays below what every frame needs and whose slope is bounded: it can fall
// from 1 to 0 within the look-ahead, and rise again within the release time.
class LLimiterSource final : public LSoundFilter {
public:
    LLimiterSource(const LSoundSource& inner, float limit)
        : LSoundFilter(inner, inner->GetSampleRate(), inner->GetChannels(), limit), m_floor(FloorBelow(limit)),
          m_lookAhead(std::clamp<int64_t>(MillisecondsToFrames(kLookAheadMs, GetSampleRate()), 1, kSoundBlockFrames)),
          m_attackStep(1.0f / static_cast<float>(m_lookAhead)), m_releaseStep(m_attackStep * kLookAheadMs / kReleaseMs),
          m_position(inner->GetPosition())
    {}

    int64_t GetPosition() const override { return m_position; }

    int64_t GetLength() const override
    {
        return IsGrowing() ? std::max<int64_t>(0, Inner().GetLength() - m_lookAhead) : Inner().GetLength();
    }

    void Seek(int64_t frame) override
    {
        m_position = frame;
        m_window.clear();
        m_gain = 1.0f;
        Inner().Seek(frame);
    }

private:
    void ReadBlock(float* out, int64_t frames) override
    {
        FillWindow(frames + m_lookAhead);
        const auto samples = frames * GetChannels();
        std::copy_n(m_window.begin(), samples, out);
        if (m_gain < 1.0f || NeedsLimiting())
            Limit(out, frames);
        m_window.erase(m_window.begin(), m_window.begin() + samples);
        m_position += frames;
    }

    void FillWindow(int64_t frames)
    {
        const int64_t held = std::ssize(m_window) / GetChannels();
        if (Inner().GetPosition() != m_position + held) // moved by another holder
            Inner().Seek(m_position + held);
        m_window.resize(frames * GetChannels());
        Inner().Read(m_window.data() + held * GetChannels(), frames - held);
    }

    // The quick test lets through all sound whose magnitude stays within the limit.
    bool NeedsLimiting() const
    {
        return FindPeak(m_window.data(), m_window.size()) > -m_floor &&
               GainToFit(m_window.data(), m_window.size(), m_floor, GetMaxAmplitude()) < 1.0f;
    }

    void Limit(float* out, int64_t frames)
    {
        const int channels = GetChannels();
        const float limit = GetMaxAmplitude();

        m_ceiling.resize(frames + m_lookAhead);
        float ceiling = 1.0f;
        for (int64_t frame = frames + m_lookAhead - 1; frame >= 0; --frame) {
            ceiling =
                std::min(ceiling + m_attackStep, GainToFit(&m_window[frame * channels], channels, m_floor, limit));
            m_ceiling[frame] = ceiling;
        }

        for (int64_t frame = 0; frame < frames; ++frame) {
            m_gain = std::min(m_gain + m_releaseStep, m_ceiling[frame]);
            for (int channel = 0; channel < channels; ++channel, ++out)
                *out = std::clamp(*out * m_gain, m_floor, limit); // the product can round to just beyond it
        }
    }

    float m_floor;
    int64_t m_lookAhead;
    float m_attackStep;
    float m_releaseStep;
    int64_t m_position;
    float m_gain = 1.0f;
    std::vector<float> m_window; // the input from m_position on
    std::vector<float> m_ceiling;
};

} // namespace

LSoundSource LLimiterEffect::Apply(const LSoundSource& source, float limit)
{
    if (!source.IsUsable() || source->GetMaxAmplitude() <= limit)
        return source;
    return LSoundSource::Make<LLimiterSource>(source, limit);
}

} // namespace tolvane
