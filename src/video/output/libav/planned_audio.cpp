/*
 * Picks an encoder for the movie's sound and adds its stream to the muxer. The program's own
 * stages are tried first, for AAC or where libavcodec lacks the codec; otherwise a libavcodec
 * context is configured, opened and handed to the wrapper. An own stage describes its stream by
 * parameters and a separate configuration, whereas a libavcodec encoder is described by its open
 * context.
 */
#include "video/output/encoders/libav_audio_encoder.h"
#include "video/output/encoders/mp3_encoder_stream.h"
#include "video/output/encoders/program_encoder_stream.h"
#include "video/output/libav/libav_muxer.h"
#include "video/output/libav/planned_encoders.h"

#include <cmath>

namespace tolvane {
namespace {

// Null where libavcodec is to encode.
std::unique_ptr<LAudioEncoder> CreateOwnStage(const AudioEncodePlan& plan, const AudioStreamParams& params)
{
    if (plan.codec == CodecId::Aac) {
        // A stage that fails to start gives null, so the caller goes on to libavcodec's encoder.
        auto encoder = std::make_unique<LAacEncoderStream>(params);
        return encoder->IsFailed() ? nullptr : std::move(encoder);
    }
    if (FFmpegFindEncoder(plan.codec))
        return nullptr;
    if (plan.codec == CodecId::Mp3)
        return std::make_unique<LMp3EncoderStream>(params, ReadMp3EncoderSettings());
    if (plan.codec == CodecId::AmrNb)
        return std::make_unique<LProgramEncoderStream>(std::make_unique<LAmrEncoderProcess>(plan.bitRate), params);
    return nullptr;
}

EncodedStream<LAudioEncoder> OpenLibavStage(const AudioEncodePlan& plan, const AudioStreamParams& params,
                                            double frameRate, LLibavMuxer& muxer)
{
    CodecContext owner = LLibavAudioEncoder::MakeContext(params);
    if (!owner)
        return {};
    AVCodecContext& context = *owner.Get();
    FFmpegOptions options;
    // The plan already holds this rate in bit/s, so it is not multiplied.
    if (plan.codec == CodecId::AmrNb)
        context.bit_rate = plan.bitRate;
    // FFmpeg's own Vorbis encoder is marked experimental and would not open without this.
    if (plan.codec == CodecId::Vorbis)
        context.strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (plan.codecQuality) {
        context.flags |= AV_CODEC_FLAG_QSCALE;
        // FFmpeg expects lambda units, 118 to a quality step: 5 becomes 590.
        context.global_quality = *plan.codecQuality * FF_QP2LAMBDA;
    }
    if (plan.codec == CodecId::AdpcmImaAmv) {
        context.sample_rate = kAmvSampleRate; // it insists, though its work does not depend on the rate
        // One block holds the sound of one picture: 22050 Hz at 15 frames a second gives 1470
        // samples.
        options.Set("block_size", std::lround(params.sampleRate / frameRate));
    }
    if (!owner.Open(&options))
        return {};
    // Restores the real rate once the encoder is open, so that the stream added below states it.
    context.sample_rate = params.sampleRate;

    auto encoder = std::make_unique<LLibavAudioEncoder>();
    if (!encoder->Open(std::move(owner)))
        return {};
    return {std::move(encoder), muxer.AddStream(context)};
}

} // namespace

EncodedStream<LAudioEncoder> OpenPlannedAudio(const AudioEncodePlan& plan, AudioStreamParams params, double frameRate,
                                              LLibavMuxer& muxer)
{
    // Set before any encoder is made, since both kinds are built from these parameters.
    params.configInContainer = muxer.WantsGlobalHeaders();
    std::unique_ptr<LAudioEncoder> encoder = CreateOwnStage(plan, params);
    if (!encoder)
        return OpenLibavStage(plan, params, frameRate, muxer);
    const int index = encoder->IsFailed() ? -1 : muxer.AddAudioStream(params);
    muxer.SetAudioConfig(encoder->GetConfig());
    return {std::move(encoder), index};
}

} // namespace tolvane
