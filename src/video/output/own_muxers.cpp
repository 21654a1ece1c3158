#include "video/output/own_muxers.h"

#include "video/output/bluray/lpcm_packer.h"
#include "video/output/bluray/m2ts_muxer.h"
#include "video/output/dvd/vob_muxer.h"
#include "video/output/encoders/background_video_encoder.h"
#include "video/output/encoders/h26x_encoder.h"
#include "video/output/encoders/libav_audio_encoder.h"
#include "video/output/encoders/mpeg2_video_encoder.h"

namespace tolvane {
namespace {

template <class Muxer>
std::unique_ptr<LMuxer> CreateMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings)
{
    return std::make_unique<Muxer>(file, settings);
}

// Null when it does not open.
template <class Encoder, class... Args>
std::unique_ptr<Encoder> OpenEncoder(const Args&... arguments)
{
    auto encoder = std::make_unique<Encoder>();
    return encoder->Open(arguments...) ? std::move(encoder) : nullptr;
}

std::unique_ptr<LVideoEncoder> CreateH26xEncoder(const LVideoOutputSettings& settings, const LVideoStreamFormat& format)
{
    return OpenEncoder<LVideoToolboxEncoder>(settings, format);
}

std::unique_ptr<LVideoEncoder> CreateDvdVideoEncoder(const LVideoOutputSettings& settings,
                                                     const LVideoStreamFormat& format)
{
    auto encoder = OpenEncoder<LMpeg2VideoEncoder>(
        format, Mpeg2EncoderOptions{settings.vob.averageBitRate, settings.vob.maxBitRate});
    return encoder ? std::make_unique<BackgroundVideoEncoder>(std::move(encoder)) : nullptr;
}

std::unique_ptr<LVideoEncoder> CreatePlainStreamVideoEncoder(const LVideoOutputSettings& settings,
                                                             const LVideoStreamFormat& format)
{
    const int64_t bitRate = ChooseH26xBitRate(settings.m2ts.rateControl, format.image.GetSize(), format.frameRate);
    return OpenEncoder<LMpeg2VideoEncoder>(format,
                                           Mpeg2EncoderOptions{int(bitRate / 1000), kDvdMaxVideoBitRate, false});
}

std::unique_ptr<LAudioEncoder> CreateAc3Encoder(AudioStreamParams& params)
{
    return OpenEncoder<LAc3Encoder>(params.sampleRate, params.channels, params.bitRate);
}

// The settings of transport streams are made for LPCM: they name no bit rate, and a sample rate that AC-3 lacks.
std::unique_ptr<LAudioEncoder> CreatePlainStreamAudioEncoder(AudioStreamParams& params)
{
    params.sampleRate = 48000;
    params.bitRate = 192;
    return CreateAc3Encoder(params);
}

std::unique_ptr<LAudioEncoder> CreateLpcmPacker(AudioStreamParams& params)
{
    return std::make_unique<LBluRayLpcmPacker>(params.sampleRate, params.channels);
}

bool IsBluRayClip(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    return settings.type == ContainerType::M2ts && settings.m2ts.bdav && params.videoCodec == CodecId::H264 &&
           params.audioCodec == CodecId::PcmBluRay;
}

bool IsPlainTransportStream(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    return settings.type == ContainerType::M2ts && !settings.m2ts.bdav && params.videoCodec == CodecId::Mpeg2Video &&
           params.audioCodec == CodecId::Ac3;
}

bool IsDvdTitle(const LVideoOutputSettings& settings, const VideoCodecParams& params)
{
    return settings.type == ContainerType::Vob && params.videoCodec == CodecId::Mpeg2Video;
}

constexpr OwnMuxerFormat kFormats[] = {
    {.applies = IsBluRayClip,
     .createMuxer = CreateMuxer<LM2tsMuxer>,
     .createVideoEncoder = CreateH26xEncoder,
     .createAudioEncoder = CreateLpcmPacker,
     .needsSound = true},
    {.applies = IsPlainTransportStream,
     .createMuxer = CreateMuxer<LM2tsMuxer>,
     .createVideoEncoder = CreatePlainStreamVideoEncoder,
     .createAudioEncoder = CreatePlainStreamAudioEncoder,
     .needsSound = true},
    {.applies = IsDvdTitle,
     .createMuxer = CreateMuxer<LVobMuxer>,
     .createVideoEncoder = CreateDvdVideoEncoder,
     .createAudioEncoder = CreateAc3Encoder,
     .hasSubpictures = true},
};

} // namespace

const OwnMuxerFormat* FindOwnMuxerFormat(const LVideoOutputSettings& settings)
{
    const std::optional<VideoCodecParams> params = settings.GetCodecParams();
    for (const OwnMuxerFormat& format : kFormats) {
        if (params && format.applies(settings, *params))
            return &format;
    }
    return nullptr;
}

} // namespace tolvane
