// Effects put a source in front of another. The result starts at the inner source's position, can seek, adds no
// delay, and is the inner source itself when that is unusable or there is nothing to do.
#pragma once

#include "audio/sources/sound_source.h"

#include <string_view>
#include <vector>

namespace tolvane {

struct LAmplifyEffect {
    static LSoundSource Apply(const LSoundSource& source, float gain);
};

// The weights of a conversion between channel counts: one row for each output channel, holding the weight of each
// input channel.
using MixMatrix = std::vector<std::vector<float>>;

struct LChannelConvertEffect {
    // Channels are in the order of WAVE files. Mono is the mean of all; surround folds into stereo without clipping;
    // mono spreads to left and right; further added channels are silent.
    static LSoundSource Apply(const LSoundSource& source, int channels);
    // The rows of `matrix` give the output channels.
    static LSoundSource Apply(const LSoundSource& source, MixMatrix matrix);
};

MixMatrix MakeMixMatrix(int from, int to);

// The stereo fold-down of the speakers named in the order of their channels: 'L' and 'R' at the front, 'C' in the
// centre, 'l' and 'r' the surrounds, '.' a low-frequency channel (ITU-R BS.775). It is the one that MakeMixMatrix
// gives for the usual speakers of each channel count.
MixMatrix MakeStereoFoldDown(std::string_view speakers);

// Scales down each row whose weights add up to more than 1, so that sound within full scale stays within it.
void KeepWithinFullScale(MixMatrix& matrix);

struct LResampleEffect {
    // The length becomes length x rate / inner rate, rounded. A rate of 0 or less counts as 44100.
    static LSoundSource Apply(const LSoundSource& source, int sampleRate);
};

struct LLimiterEffect {
    // For a source whose maximum amplitude is above the limit: turns the gain down over the 5 ms before a peak, and
    // leaves sound that stays within what integer samples hold exactly as it is. Those reach one step further below
    // zero than above it, so the default keeps full scale, -1, as 16-bit samples have it.
    static LSoundSource Apply(const LSoundSource& source, float limit = kIntegerAmplitude);
};

// Makes the source deliver that rate and channel count.
void ConvertSoundFormat(int sampleRate, int channels, LSoundSource& source);

} // namespace tolvane
