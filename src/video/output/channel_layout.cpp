#include "video/output/channel_layout.h"

#include "audio/effects/sound_effects.h"
#include "codec/ffmpeg.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>

namespace tolvane {
namespace {

constexpr uint64_t kLayouts[] = {
    AV_CH_LAYOUT_MONO,
    AV_CH_LAYOUT_STEREO,
    AV_CH_LAYOUT_2POINT1,
    AV_CH_LAYOUT_2_1,
    AV_CH_LAYOUT_SURROUND,
    AV_CH_LAYOUT_3POINT1,
    AV_CH_LAYOUT_4POINT0,
    AV_CH_LAYOUT_4POINT1,
    AV_CH_LAYOUT_2_2,
    AV_CH_LAYOUT_QUAD,
    AV_CH_LAYOUT_5POINT0,
    AV_CH_LAYOUT_5POINT1,
    AV_CH_LAYOUT_5POINT0_BACK,
    AV_CH_LAYOUT_5POINT1_BACK,
    AV_CH_LAYOUT_6POINT0,
    AV_CH_LAYOUT_6POINT0_FRONT,
    AV_CH_LAYOUT_HEXAGONAL,
    AV_CH_LAYOUT_6POINT1,
    AV_CH_LAYOUT_6POINT1_BACK,
    AV_CH_LAYOUT_6POINT1_FRONT,
    AV_CH_LAYOUT_7POINT0,
    AV_CH_LAYOUT_7POINT0_FRONT,
    AV_CH_LAYOUT_7POINT1,
    AV_CH_LAYOUT_7POINT1_WIDE,
    AV_CH_LAYOUT_7POINT1_WIDE_BACK,
    AV_CH_LAYOUT_OCTAGONAL,
    AV_CH_LAYOUT_STEREO_DOWNMIX,
};

// How a stereo fold-down takes each of FFmpeg's speakers, by the bit of its mask: the speakers at the front's sides
// go to their side, those behind to their side at -3 dB, those in the middle to both at -3 dB.
constexpr std::string_view kStereoRoles = "LRC.lrLRClrCLCRlCr";

char StereoRoleOf(int bit)
{
    switch (uint64_t(1) << bit) {
    case AV_CH_STEREO_LEFT:
    case AV_CH_WIDE_LEFT:
        return 'L';
    case AV_CH_STEREO_RIGHT:
    case AV_CH_WIDE_RIGHT:
        return 'R';
    case AV_CH_SURROUND_DIRECT_LEFT:
        return 'l';
    case AV_CH_SURROUND_DIRECT_RIGHT:
        return 'r';
    case AV_CH_LOW_FREQUENCY_2:
        return '.';
    default:
        return size_t(bit) < kStereoRoles.size() ? kStereoRoles[size_t(bit)] : 'C';
    }
}

// The channels of a mask are in the order of its bits.
std::string StereoRolesOf(uint64_t mask)
{
    std::string roles;
    for (int bit = 0; bit < 64; ++bit) {
        if (mask >> bit & 1)
            roles += StereoRoleOf(bit);
    }
    return roles;
}

// FFmpeg's weights for other conversions; empty when it has none.
MixMatrix BuildMixMatrix(uint64_t fromMask, uint64_t toMask)
{
    AVChannelLayout from{}, to{};
    InitFFmpeg();
    if (av_channel_layout_from_mask(&from, fromMask) < 0 || av_channel_layout_from_mask(&to, toMask) < 0)
        return {};
    // FFmpeg may touch the whole of a matrix of its largest size when it scales one, so it gets that size; the
    // largest weight it is given leaves the scaling to KeepWithinFullScale, row by row.
    constexpr size_t kMostChannels = 64;
    constexpr double kMinus3dB = M_SQRT1_2;
    constexpr double kNoScaling = 1e9;
    std::vector<double> weights(kMostChannels * kMostChannels);
    if (from.nb_channels > int(kMostChannels) || to.nb_channels > int(kMostChannels) ||
        swr_build_matrix2(&from, &to, kMinus3dB, kMinus3dB, 0, kNoScaling, 1, weights.data(), kMostChannels,
                          AV_MATRIX_ENCODING_NONE, nullptr) < 0)
        return {};
    MixMatrix matrix(size_t(to.nb_channels));
    for (size_t row = 0; row < matrix.size(); ++row)
        matrix[row].assign(weights.begin() + ptrdiff_t(row * kMostChannels),
                           weights.begin() + ptrdiff_t(row * kMostChannels + size_t(from.nb_channels)));
    return matrix;
}

} // namespace

int ChannelLayoutToIndex(uint64_t mask)
{
    const auto* found = std::ranges::find(kLayouts, mask);
    return found == std::end(kLayouts) ? -1 : int(found - kLayouts);
}

uint64_t ChannelLayoutFromIndex(int index)
{
    return size_t(index) < std::size(kLayouts) ? kLayouts[index] : 0;
}

int DefaultChannelLayoutIndex(int channels)
{
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? ChannelLayoutToIndex(layout.u.mask) : -1;
}

LSoundSource MakeChannelLayoutConverter(const LSoundSource& source, int sourceLayout, int channels)
{
    if (!source.IsUsable() || source->GetChannels() == channels)
        return source;
    // FFmpeg would give each speaker of several a mono centre at -3 dB. Ours carry it at its level, as players do.
    const uint64_t from = ChannelLayoutFromIndex(sourceLayout);
    if (std::popcount(from) != source->GetChannels() || from == AV_CH_LAYOUT_MONO)
        return LChannelConvertEffect::Apply(source, channels);

    // Every disc and file folds surround into stereo alike, and as audio CDs do.
    MixMatrix matrix;
    if (channels == 1 || channels == 2) {
        matrix = MakeStereoFoldDown(StereoRolesOf(from));
        if (channels == 1) {
            for (size_t input = 0; input < matrix[0].size(); ++input)
                matrix[0][input] = (matrix[0][input] + matrix[1][input]) / 2;
            matrix.pop_back();
        }
    } else {
        matrix = BuildMixMatrix(from, ChannelLayoutFromIndex(DefaultChannelLayoutIndex(channels)));
        KeepWithinFullScale(matrix);
    }
    return matrix.empty() ? LChannelConvertEffect::Apply(source, channels)
                          : LChannelConvertEffect::Apply(source, std::move(matrix));
}

} // namespace tolvane
