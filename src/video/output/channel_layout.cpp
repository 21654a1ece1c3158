#include "video/output/channel_layout.h"

#include "audio/effects/sound_effects.h"
#include "codec/ffmpeg.h"

#include <algorithm>
#include <bit>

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

// Null when FFmpeg cannot mix the one into the other.
SwrContextPtr CreateMixer(uint64_t fromMask, uint64_t toMask, int sampleRate)
{
    AVChannelLayout from{}, to{};
    SwrContext* context = nullptr;
    InitFFmpeg();
    if (av_channel_layout_from_mask(&from, fromMask) >= 0 && av_channel_layout_from_mask(&to, toMask) >= 0)
        swr_alloc_set_opts2(&context, &to, AV_SAMPLE_FMT_FLT, sampleRate, &from, AV_SAMPLE_FMT_FLT, sampleRate, 0,
                            nullptr);
    SwrContextPtr mixer(context);
    return mixer && swr_init(context) >= 0 ? std::move(mixer) : nullptr;
}

class LChannelLayoutConverter final : public LSoundFilter {
public:
    LChannelLayoutConverter(const LSoundSource& inner, int channels, SwrContextPtr mixer)
        : LSoundFilter(inner, inner->GetSampleRate(), channels, kFloatAmplitude), m_mixer(std::move(mixer)),
          m_input(size_t(kSoundBlockFrames * inner->GetChannels()))
    {}

private:
    void ReadBlock(float* out, int64_t frames) override
    {
        Inner().Read(m_input.data(), frames);
        const auto* input = reinterpret_cast<const uint8_t*>(m_input.data());
        auto* output = reinterpret_cast<uint8_t*>(out);
        if (swr_convert(m_mixer.get(), &output, int(frames), &input, int(frames)) != frames) {
            std::fill_n(out, frames * GetChannels(), 0.0f);
            SetState(SoundState::CannotConvert);
        }
    }

    SwrContextPtr m_mixer;
    std::vector<float> m_input;
};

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
    const uint64_t to = ChannelLayoutFromIndex(DefaultChannelLayoutIndex(channels));
    if (std::popcount(from) == source->GetChannels() && from != AV_CH_LAYOUT_MONO) {
        if (SwrContextPtr mixer = CreateMixer(from, to, source->GetSampleRate()))
            return LSoundSource::Make<LChannelLayoutConverter>(source, channels, std::move(mixer));
    }
    return LChannelConvertEffect::Apply(source, channels);
}

} // namespace tolvane
