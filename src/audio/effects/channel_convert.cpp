/*
 * Changes the channels of a sound with a matrix that has a row for each output channel and, in it,
 * a weight for each input channel. The matrix comes from MakeMixMatrix or from the caller; Apply
 * checks that it fits and wraps the source in a filter, which mixes frame by frame as it is read.
 * ConvertSoundFormat combines this with resampling.
 */
#include "audio/effects/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <vector>

namespace tolvane {
namespace {

constexpr float kMinus3dB = 0.70710678f;

// The usual speakers of 3 to 8 channels: front Left and Right, Centre, surround left and right, and '.' for the
// low-frequency channel, which a stereo fold-down leaves out (ITU-R BS.775).
constexpr std::string_view kSpeakers[] = {"LRC", "LRlr", "LRClr", "LRC.lr", "LRC.Clr", "LRC.lrlr"};

class LChannelConvertSource final : public LSoundFilter {
public:
    // Passing on the inner maximum holds as long as the magnitudes in each row add up to at most
    // 1, which KeepWithinFullScale ensures for the matrices made here.
    LChannelConvertSource(const LSoundSource& inner, MixMatrix matrix)
        : LSoundFilter(inner, inner->GetSampleRate(), int(matrix.size()), inner->GetMaxAmplitude()),
          m_matrix(std::move(matrix))
    {}

private:
    void ReadBlock(float* out, int64_t frames) override
    {
        const int from = Inner().GetChannels();
        // A buffer of its own is needed, as input and output frames differ in size. It is a member
        // so that its memory serves the next block too.
        m_input.resize(frames * from);
        Inner().Read(m_input.data(), frames);
        for (int64_t frame = 0; frame < frames; ++frame) {
            for (const std::vector<float>& row : m_matrix)
                *out++ = std::inner_product(row.begin(), row.end(), &m_input[frame * from], 0.0f);
        }
    }

    MixMatrix m_matrix;
    std::vector<float> m_input;
};

} // namespace

// Row 0 is left, row 1 right, and a centre goes to both. For "LRC" the left row is 1, 0, 0.707,
// which adds up to 1.707 and is scaled to 0.586, 0, 0.414.
MixMatrix MakeStereoFoldDown(std::string_view speakers)
{
    MixMatrix matrix(2);
    for (const char speaker : speakers) {
        matrix[0].push_back(speaker == 'L' ? 1.0f : speaker == 'l' || speaker == 'C' ? kMinus3dB : 0.0f);
        matrix[1].push_back(speaker == 'R' ? 1.0f : speaker == 'r' || speaker == 'C' ? kMinus3dB : 0.0f);
    }
    KeepWithinFullScale(matrix);
    return matrix;
}

void KeepWithinFullScale(MixMatrix& matrix)
{
    for (std::vector<float>& row : matrix) {
        // Magnitudes are added because samples of opposite sign can make negative weights add to
        // the peak. Rows are only ever turned down, each by its own sum: 1, 1 becomes 0.5, 0.5,
        // while a single 0.5 stays.
        const float sum = std::accumulate(row.begin(), row.end(), 0.0f,
                                          [](float total, float weight) { return total + std::abs(weight); });
        if (sum > 1.0f) {
            for (float& weight : row)
                weight /= sum;
        }
    }
}

MixMatrix MakeMixMatrix(int from, int to)
{
    // Three channels use entry 0 and eight use entry 5; larger counts take the general way below.
    if (to == 2 && from > 2 && from - 3 < std::ssize(kSpeakers))
        return MakeStereoFoldDown(kSpeakers[from - 3]);
    MixMatrix matrix(to, std::vector<float>(from));
    if (from == 1) {
        // Mono goes to the first two outputs and leaves others silent. This needs at least two
        // rows; Apply has returned by then when mono is wanted from mono.
        matrix[0][0] = matrix[1][0] = 1.0f;
    } else {
        for (int channel = 0; channel < from; ++channel)
            matrix[channel % to][channel] = 1.0f;
    }
    KeepWithinFullScale(matrix);
    return matrix;
}

LSoundSource LChannelConvertEffect::Apply(const LSoundSource& source, int channels)
{
    channels = std::clamp(channels, 1, kMaxSoundChannels);
    if (!source.IsUsable() || source->GetChannels() == channels)
        return source;
    return LSoundSource::Make<LChannelConvertSource>(source, MakeMixMatrix(source->GetChannels(), channels));
}

LSoundSource LChannelConvertEffect::Apply(const LSoundSource& source, MixMatrix matrix)
{
    if (!source.IsUsable() || matrix.empty() || std::ssize(matrix) > kMaxSoundChannels)
        return source;
    for (const std::vector<float>& row : matrix) {
        // The mixing loop takes as many samples as the row has weights, so a longer row would run
        // into the next frame and past the end of the last.
        if (std::ssize(row) != source->GetChannels())
            return source;
    }
    return LSoundSource::Make<LChannelConvertSource>(source, std::move(matrix));
}

void ConvertSoundFormat(int sampleRate, int channels, LSoundSource& source)
{
    // Resampling is the costly step, so it gets the smaller channel count.
    if (channels < source->GetChannels())
        source = LChannelConvertEffect::Apply(source, channels);
    // Adds channels after resampling, so mono to stereo resamples one channel. When the count was
    // reduced above, this conversion returns its source as it is.
    source = LChannelConvertEffect::Apply(LResampleEffect::Apply(source, sampleRate), channels);
}

} // namespace tolvane
