/*
 * Reads two sources through conversions to mono at the left one's rate and interleaves them. Seeks
 * and reads go to both sides alike, which keeps them in step.
 */
#include "audio/effects/stereo_join.h"

#include "audio/effects/sound_effects.h"

#include <algorithm>

namespace tolvane {
namespace {

LSoundSource ToMono(LSoundSource source, int sampleRate)
{
    ConvertSoundFormat(sampleRate, 1, source);
    return source.IsUsable() ? source : LSoundSource();
}

} // namespace

StereoJoinSource::StereoJoinSource(const LSoundSource& left, const LSoundSource& right)
    : LSoundSourceBase(left->GetSampleRate(), 2, std::max(left->GetMaxAmplitude(), right->GetMaxAmplitude())),
      m_left(ToMono(left, GetSampleRate())), m_right(ToMono(right, GetSampleRate())),
      m_usableSides(m_left.IsUsable() + m_right.IsUsable()), m_side(kSoundBlockFrames)
{}

SoundState StereoJoinSource::GetState() const
{
    // With two usable sides at the start, losing one gives 1 >= 2 and is a failure. With one at
    // the start, that one is enough; with none, the 1 makes the source unusable.
    const bool usable = m_left.IsUsable() + m_right.IsUsable() >= std::max(m_usableSides, 1);
    return usable ? SoundState::Usable : SoundState::BadInnerSource;
}

void StereoJoinSource::Seek(int64_t frame)
{
    m_left->Seek(frame);
    m_right->Seek(frame);
}

// `frames` must not exceed kSoundBlockFrames, the size of m_side. Frame 3 of the right side lands
// at index 7.
void StereoJoinSource::ReadBlock(float* out, int64_t frames)
{
    for (const int channel : {0, 1}) {
        (channel == 0 ? m_left : m_right)->Read(m_side.data(), frames);
        for (int64_t frame = 0; frame < frames; ++frame)
            out[2 * frame + channel] = m_side[frame];
    }
}

} // namespace tolvane
