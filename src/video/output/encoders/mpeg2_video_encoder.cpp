#include "video/output/encoders/mpeg2_video_encoder.h"

#include "codec/ffmpeg.h"

namespace tolvane {
namespace {

constexpr int kSmallestBufferBits = 16384;

// The largest quantiser code that libavcodec takes with the non-linear scale, on which it stands for 88. Past it the
// rate control goes on raising its lambda, and trellis quantisation drops the coefficients that are not worth it.
constexpr int kMostNonLinearQuantiser = 28;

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

// DVD-Video has no progressive sequence, only progressive pictures in a sequence that could hold fields. Clearing the
// flag of the sequence extension (ISO/IEC 13818-2, 6.2.2.3) changes nothing else: the pictures say that they are
// progressive, and their macroblocks are coded as a progressive sequence's are.
void MarkSequenceInterlaced(std::vector<uint8_t>& data)
{
    constexpr uint8_t kPictureStart = 0x00, kExtensionStart = 0xB5, kSequenceExtension = 1;
    constexpr uint8_t kProgressiveSequence = 0x08;
    for (size_t i = 0; i + 5 < data.size(); ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        if (data[i + 3] == kPictureStart)
            return;
        if (data[i + 3] == kExtensionStart && data[i + 4] >> 4 == kSequenceExtension) {
            data[i + 5] &= uint8_t(~kProgressiveSequence);
            return;
        }
    }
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
    context->qmax = kMostNonLinearQuantiser;

    FFmpegOptions codecOptions;
    codecOptions.Set("non_linear_quant", 1);
    codecOptions.Set("trellis", 1);
    codecOptions.Set("lmax", FF_LAMBDA_MAX);
    if (options.dvd) {
        context->rc_buffer_size = kDvdVideoBufferBits;
        context->strict_std_compliance = FF_COMPLIANCE_STRICT;
        // Each group becomes a VOBU, at which a chapter can start: so it is closed, and no scene cut shortens it.
        context->gop_size = DvdGroupSize(format);
        context->flags |= AV_CODEC_FLAG_CLOSED_GOP;
        codecOptions.Set("sc_threshold", 1'000'000'000);
        codecOptions.Set("mpv_flags", "+strict_gop");
        if (options.interlaced) {
            context->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
            SetFieldOrder(format.fieldOrder == FieldOrder::BottomFirst ? FieldOrder::BottomFirst
                                                                       : FieldOrder::TopFirst);
        }
        m_progressiveInInterlacedSequence = !options.interlaced;
    } else {
        context->rc_buffer_size = std::max(int(context->bit_rate * 7 / 10), bitsPerFrame);
        context->gop_size = 12;
    }
    context->rc_initial_buffer_occupancy = context->rc_buffer_size * 3 / 4;

    // The first pass learns how hard each picture is; the second shares out the bits by that.
    if (options.passLog && !(options.passLog->secondPass && options.passLog->statistics.empty())) {
        m_passLog = options.passLog;
        m_logsFirstPass = !m_passLog->secondPass;
        context->flags |= m_logsFirstPass ? AV_CODEC_FLAG_PASS1 : AV_CODEC_FLAG_PASS2;
        if (!m_logsFirstPass)
            context->stats_in = m_passLog->statistics.data();
    }
    if (context->gop_size <= 0 || context->rc_buffer_size < kSmallestBufferBits ||
        !OpenContext(std::move(context), &codecOptions))
        return false;
    GetContext()->stats_in = nullptr; // read while it opens, and ours
    return true;
}

bool LMpeg2VideoEncoder::ReceivePacket(LMediaPacket& packet)
{
    if (!LLibavVideoEncoder::ReceivePacket(packet))
        return false;
    // The line of each picture is written when the picture is coded, which is when its packet comes out.
    if (char* statistics = GetContext()->stats_out; m_logsFirstPass && statistics) {
        m_passLog->statistics += statistics;
        statistics[0] = '\0';
    }
    if (m_progressiveInInterlacedSequence && packet.IsKeyFrame())
        MarkSequenceInterlaced(packet.data);
    return true;
}

} // namespace tolvane
