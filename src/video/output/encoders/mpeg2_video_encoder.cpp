#include "video/output/encoders/mpeg2_video_encoder.h"

#include "codec/ffmpeg.h"

namespace tolvane {
namespace {

constexpr int kSmallestBufferBits = 16384;

// The pictures of a group, which make 0.6 s; 0 for a format that DVD-Video does not have.
int DvdGroupSize(const LVideoStreamFormat& format)
{
    const LRational timeBase = FrameRateToTimeBase(format.frameRate);
    if (format.image.GetSize() == LSize{kDvdPictureWidth, kPalPictureHeight} && timeBase == LRational{1, 25})
        return 15;
    if (format.image.GetSize() == LSize{kDvdPictureWidth, kNtscPictureHeight} && timeBase == LRational{1001, 30000})
        return 18;
    return 0;
}

} // namespace

bool LMpeg2VideoEncoder::Open(const LVideoStreamFormat& format, const Mpeg2EncoderOptions& options)
{
    if (options.averageBitRate <= 0 || options.maxBitRate <= 0 || options.maxBitRate > kDvdMaxVideoBitRate)
        return false;
    CodecContext context = MakeContext(CodecId::Mpeg2Video, format);
    if (!context)
        return false;
    context->bit_rate = std::min(options.averageBitRate, options.maxBitRate) * 1000;
    context->rc_max_rate = options.maxBitRate * 1000;
    const auto bitsPerFrame = int(double(context->bit_rate) * av_q2d(context->time_base));
    context->bit_rate_tolerance = std::max(options.maxBitRate * 1000, bitsPerFrame);
    context->max_b_frames = options.bFrames;

    FFmpegOptions codecOptions;
    if (options.dvd) {
        context->rc_buffer_size = kDvdVideoBufferBits;
        context->strict_std_compliance = FF_COMPLIANCE_STRICT;
        // Each group becomes a VOBU, at which a chapter can start: so it is closed, and no scene cut shortens it.
        context->gop_size = DvdGroupSize(format);
        context->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_CLOSED_GOP;
        codecOptions.Set("sc_threshold", 1'000'000'000);
        codecOptions.Set("mpv_flags", "+strict_gop");
    } else {
        context->rc_buffer_size = std::max(int(context->bit_rate * 7 / 10), bitsPerFrame);
        context->gop_size = 12;
    }
    context->rc_initial_buffer_occupancy = context->rc_buffer_size * 3 / 4;
    return context->gop_size > 0 && context->rc_buffer_size >= kSmallestBufferBits &&
           OpenContext(std::move(context), &codecOptions);
}

} // namespace tolvane
