// One stereo source out of two sources.
#pragma once

#include "audio/sources/sound_source.h"

#include <vector>

namespace tolvane {

// Each side is mixed down to mono. The rate, the length and the position are those of the left side.
class StereoJoinSource final : public LSoundSourceBase {
public:
    StereoJoinSource(const LSoundSource& left, const LSoundSource& right);

    SoundState GetState() const override;
    int64_t GetPosition() const override { return m_left->GetPosition(); }
    int64_t GetLength() const override { return m_left->GetLength(); }
    void Seek(int64_t frame) override;

private:
    void ReadBlock(float* out, int64_t frames) override;

    LSoundSource m_left;
    LSoundSource m_right;
    int m_usableSides; // at the start; losing one later is a failure
    std::vector<float> m_side;
};

} // namespace tolvane
