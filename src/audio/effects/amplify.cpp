/*
 * Multiplies a sound by a constant gain while it is read: the filter reads the inner block into
 * the caller's buffer and scales it in place.
 */
#include "audio/effects/sound_effects.h"
#include "audio/sources/sample_conversion.h"

#include <cmath>

namespace tolvane {
namespace {

class LAmplifySource final : public LSoundFilter {
public:
    // The sign of the gain does not matter for the peak: an inner maximum of 1.0 with a gain of -2
    // gives 2.0, by which LLimiterEffect decides whether it is needed.
    LAmplifySource(const LSoundSource& inner, float gain)
        : LSoundFilter(inner, inner->GetSampleRate(), inner->GetChannels(), inner->GetMaxAmplitude() * std::abs(gain)),
          m_gain(gain)
    {}

private:
    void ReadBlock(float* out, int64_t frames) override
    {
        Inner().Read(out, frames);
        ScaleSamples(out, frames * GetChannels(), m_gain);
    }

    float m_gain;
};

} // namespace

LSoundSource LAmplifyEffect::Apply(const LSoundSource& source, float gain)
{
    return source.IsUsable() && gain != 1.0f ? LSoundSource::Make<LAmplifySource>(source, gain) : source;
}

} // namespace tolvane
