/*
 * Configures a libavcodec video encoder from the encode plan, opens it and adds its stream to the
 * muxer. Rate control follows the plan's quality if there is one, otherwise its bit rates, which
 * may first be estimated from the picture size. Settings go either into the codec context or into
 * the option list, and both must be complete before the context is opened. The muxer gets the
 * stream only after that.
 */
#include "base/system_info.h"
#include "video/output/encoders/libav_video_encoder.h"
#include "video/output/encoders/mpeg2_video_encoder.h"
#include "video/output/libav/libav_muxer.h"
#include "video/output/libav/planned_encoders.h"

namespace tolvane {
namespace {

// Being 64 bits wide, it makes the products with it 64-bit too.
constexpr int64_t kBitsPerKilobit = 1000;

// A RealMedia packet holds a whole picture, and has a length of 16 bits.
constexpr int kRealMediaBufferBits = 60'000 * 8;

bool IsVpx(CodecId codec)
{
    return codec == CodecId::Vp8 || codec == CodecId::Vp9;
}

// Needs plan.codecQuality to be set. VP8, VP9, H.264 and HEVC take it as a constant rate factor,
// the others as a fixed quantiser in lambda units.
void SetQuality(AVCodecContext& context, FFmpegOptions& options, const VideoEncodePlan& plan, VideoBitRates rates)
{
    if (IsVpx(plan.codec) || plan.codec == CodecId::H264 || plan.codec == CodecId::Hevc) {
        options.Set("crf", *plan.codecQuality);
        // VP8 treats the bit rate as a ceiling on its constant quality, so it gets the maximum;
        // the others get 0, which sets no target.
        context.bit_rate = plan.codec == CodecId::Vp8 ? rates.maximum * kBitsPerKilobit : 0;
    } else {
        context.flags |= AV_CODEC_FLAG_QSCALE;
        context.global_quality = *plan.codecQuality * FF_QP2LAMBDA;
    }
    if (IsVpx(plan.codec)) {
        // Opens the whole quantiser range of VP8 and VP9, so that the default limits do not
        // restrict the quality asked for.
        context.qmin = 0;
        context.qmax = 63;
    }
}

void SetBitRates(AVCodecContext& context, const VideoEncodePlan& plan, VideoBitRates rates, double frameRate)
{
    const auto asInt = [](double bits) { return int(std::min<double>(bits, INT_MAX)); };
    context.bit_rate = rates.average * kBitsPerKilobit;
    // A maximum below the average, such as 0, is replaced by twice the average: 1000 kbit/s then
    // peaks at 2,000,000 bit/s.
    context.rc_max_rate =
        (rates.maximum < rates.average ? 2 * int64_t{rates.average} : rates.maximum) * kBitsPerKilobit;
    const double bitsPerFrame = double(context.bit_rate) / frameRate;
    // The tolerance covers at least one average frame. As the peak is no lower than the average,
    // the frame's share only counts at about one frame a second or less.
    context.bit_rate_tolerance = asInt(std::max(double(context.rc_max_rate), bitsPerFrame + 1));

    if (plan.profile) {
        context.rc_buffer_size = int(plan.profile->bufferKilobits * kBitsPerKilobit);
        // Keeps an average frame within the decoder's buffer: 100 kilobits at 25 frames a second
        // cap the rate at 2,500,000 bit/s.
        context.bit_rate = std::min(context.bit_rate, int64_t(context.rc_buffer_size * frameRate));
    } else if (plan.container == ContainerType::Vob) {
        context.rc_buffer_size = kDvdVideoBufferBits;
    } else {
        // Holds 0.7 seconds of video: 1,000,000 bit/s gives 700,000 bits, which RealMedia cuts to
        // 480,000. At very low frame rates the buffer grows to hold one average frame and a bit
        // more.
        double bufferBits = double(context.bit_rate) * 0.7;
        if (plan.container == ContainerType::RealMedia)
            bufferBits = std::min<double>(bufferBits, kRealMediaBufferBits);
        context.rc_buffer_size = asInt(std::max(bufferBits, bitsPerFrame + 1));
    }
    // Starts three quarters full. Dividing first keeps a buffer near INT_MAX from overflowing.
    context.rc_initial_buffer_occupancy = context.rc_buffer_size / 4 * 3;
}

int ChooseGroupSize(const VideoEncodePlan& plan)
{
    // Either way a group lasts about 0.6 seconds: 15 pictures at 25 frames a second, or 18 at
    // 29.97.
    if (plan.container == ContainerType::Vob)
        return plan.size.height == kPalPictureHeight ? 15 : 18;
    // A group of 1 makes each RealVideo picture a key picture.
    return plan.codec == CodecId::RealVideo2 ? 1 : plan.codec == CodecId::Mpeg4 ? 300 : 12;
}

// Ours, where the codec takes it.
AVPixelFormat ChoosePixelFormat(const AVCodec& codec)
{
    if (!codec.pix_fmts)
        return AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* format = codec.pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
        // For DV this never matches, so it gets the first format that its encoder lists.
        if (*format == AV_PIX_FMT_YUV420P && codec.id != AV_CODEC_ID_DVVIDEO)
            return *format;
    }
    return codec.pix_fmts[0];
}

uint32_t ChooseAviTag(const VideoEncodePlan& plan)
{
    using enum ContainerType;
    // With 0 no tag is forced, and FFmpeg picks its own.
    if (plan.codec != CodecId::Mpeg4 || (plan.container != Avi && plan.container != Divx && plan.container != Xvid))
        return 0;
    return plan.container == Divx ? MKTAG('D', 'I', 'V', 'X') : MKTAG('X', 'V', 'I', 'D');
}

void TuneCodec(AVCodecContext& context, FFmpegOptions& options, const VideoEncodePlan& plan)
{
    constexpr int kFastestVpxSpeed = 8;
    if (IsVpx(plan.codec)) {
        options.Set("quality", plan.fast ? "realtime" : "good");
        // In fast mode the speed follows the number of processors up to the limit: 4 give 4, and
        // 12 give 8.
        options.Set("cpu-used", plan.fast ? std::min(GetProcessorCount(), kFastestVpxSpeed) : 1);
    }
    // x265 prints its messages itself, past FFmpeg's log, so it has to be silenced by its own
    // option.
    if (plan.codec == CodecId::Hevc)
        options.Set("x265-params", "log-level=none");
    if (plan.codec == CodecId::Mpeg1Video)
        context.mb_decision = FF_MB_DECISION_RD;
    if (plan.codec == CodecId::Mpeg2Video)
        context.max_b_frames = 2;
    if (plan.interlaced)
        context.flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    if (plan.profile)
        context.profile = FF_PROFILE_MPEG4_ADVANCED_SIMPLE;

    // The older codecs refuse threads that they cannot use.
    constexpr int kThreading = AV_CODEC_CAP_SLICE_THREADS | AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_OTHER_THREADS;
    if ((context.codec->capabilities & kThreading) == 0)
        context.thread_count = 1;
}

class LPlannedVideoEncoder final : public LLibavVideoEncoder {
public:
    // Gives the stream's index.
    int OpenInto(LLibavMuxer& muxer, const VideoEncodePlan& plan, const LVideoStreamFormat& format)
    {
        CodecContext owner = MakeContext(plan.codec, format);
        if (!owner)
            return -1;
        AVCodecContext& context = *owner.Get();
        context.pix_fmt = ChoosePixelFormat(*context.codec);
        context.gop_size = ChooseGroupSize(plan);
        context.codec_tag = ChooseAviTag(plan);
        if (muxer.WantsGlobalHeaders())
            context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        VideoBitRates rates = plan.bitRates;
        // The estimate needs the final size and frame rate, hence the format and not the plan. If
        // there is none, the plan's own rates stand.
        if (plan.estimateFor)
            rates = EstimateVideoBitrate(plan.codec, format.image.GetSize(), *plan.estimateFor, format.frameRate)
                        .value_or(rates);
        FFmpegOptions options;
        // Quality takes precedence over bit rates. With neither, the codec keeps its default rate
        // control.
        if (plan.codecQuality)
            SetQuality(context, options, plan, rates);
        else if (rates.average > 0)
            SetBitRates(context, plan, rates, format.frameRate);
        TuneCodec(context, options, plan);
        // The reference outlives the move, as the encoder now owns the same context. AddStream
        // must come second because opening fills in the headers that it copies.
        return OpenContext(std::move(owner), &options) ? muxer.AddStream(context) : -1;
    }
};

} // namespace

EncodedStream<LVideoEncoder> OpenPlannedVideo(const VideoEncodePlan& plan, const LVideoStreamFormat& format,
                                              LLibavMuxer& muxer)
{
    auto encoder = std::make_unique<LPlannedVideoEncoder>();
    const int index = encoder->OpenInto(muxer, plan, format);
    // A failed setup still returns the encoder, and the index of -1 tells the caller.
    return {std::move(encoder), index};
}

} // namespace tolvane
