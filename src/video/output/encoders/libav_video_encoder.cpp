/*
 * Hands planar YUV 4:2:0 pictures to a libavcodec encoder and collects its packets. MakeContext
 * prepares a context, the caller completes it, and OpenContext opens it and creates m_codec,
 * without which the other methods do nothing. EncodeFrame wraps the image's pixels in a frame,
 * converts them if the codec wants another format, and sends them with the quality and picture
 * type that the virtual methods choose. ReceivePacket is called separately for the output, and
 * Flush ends the input so that the remaining packets can be drained.
 */
#include "video/output/encoders/libav_video_encoder.h"

#include "codec/ffmpeg.h"

namespace tolvane {
namespace {

// Lets the codec keep the pixels for as long as it likes.
bool ShareWithFrame(LImageBuffer& image, AVFrame& frame)
{
    auto shared = std::make_unique<SharedImage>(image);
    const auto release = [](void* owner, uint8_t*) {
        std::default_delete<SharedImage>()(static_cast<SharedImage*>(owner));
    };
    const ImagePlane luma = image.GetWritablePlane(0);
    av_frame_unref(&frame);
    // The buffer carries the reference count and the release callback; the plane pointers are set
    // below. Being read-only, it makes code that wants a writable frame copy the pixels instead of
    // changing the image.
    frame.buf[0] =
        av_buffer_create(luma.data, luma.stride * size_t(luma.rows), release, shared.get(), AV_BUFFER_FLAG_READONLY);
    if (!frame.buf[0])
        return false;
    // From here the buffer owns the object and deletes it with its last reference. Had the buffer
    // not been created, the unique_ptr would still have freed it.
    std::ignore = shared.release();

    frame.format = AV_PIX_FMT_YUV420P;
    frame.width = image.GetWidth();
    frame.height = image.GetHeight();
    for (int index = 0; index < image.GetFormat().GetPlaneCount(); ++index) {
        const ImagePlane plane = image.GetWritablePlane(index);
        frame.data[index] = plane.data;
        frame.linesize[index] = int(plane.stride);
    }
    return true;
}

// The picture type is the byte after the 32-bit quality in the statistics. A packet without them,
// or with fewer than five bytes, counts as predicted.
int32_t PictureFlags(const AVPacket& packet)
{
    constexpr size_t kPictureTypeOffset = 4;
    if ((packet.flags & AV_PKT_FLAG_KEY) != 0)
        return LMediaPacket::kKeyFrame;
    size_t size = 0;
    const uint8_t* statistics = av_packet_get_side_data(&packet, AV_PKT_DATA_QUALITY_STATS, &size);
    const bool isB = statistics && size > kPictureTypeOffset && statistics[kPictureTypeOffset] == AV_PICTURE_TYPE_B;
    return isB ? LMediaPacket::kUnreferenced : LMediaPacket::kPredicted;
}

} // namespace

struct LLibavVideoEncoder::Codec {
    CodecContext context;
    FramePtr frame = MakeFrame();
    PacketPtr packet = MakePacket();
    SwsContextPtr converter;

    // For a codec that does not take YUV 4:2:0.
    bool ConvertFrame()
    {
        // sws_getCachedContext keeps the context it is given if the parameters match and otherwise
        // frees it, so ownership is released to it and taken back from its result.
        converter.reset(sws_getCachedContext(converter.release(), frame->width, frame->height, AV_PIX_FMT_YUV420P,
                                             frame->width, frame->height, context->pix_fmt, SWS_BILINEAR, nullptr,
                                             nullptr, nullptr));
        FramePtr converted = MakeFrame();
        if (!converter || !converted || sws_scale_frame(converter.get(), converted.get(), frame.get()) < 0)
            return false;
        // This replaces the frame object itself, so a reference to the old one must not be used
        // afterwards.
        frame = std::move(converted);
        return true;
    }
};

LLibavVideoEncoder::LLibavVideoEncoder() = default;
LLibavVideoEncoder::~LLibavVideoEncoder() = default;

bool LLibavVideoEncoder::Open(const LVideoStreamFormat& format, bool configInContainer)
{
    constexpr int kQuantiser = 4;
    CodecContext context = MakeContext(CodecId::Mpeg4, format);
    if (!context)
        return false;
    context->bit_rate = 128'000;
    context->bit_rate_tolerance = 4'000'000;
    // With AV_CODEC_FLAG_QSCALE the quantiser is fixed: ChoosePictureQuality returns this lambda
    // for every picture unless a derived class overrides it.
    context->global_quality = kQuantiser * FF_QP2LAMBDA;
    context->flags |= AV_CODEC_FLAG_QSCALE | (configInContainer ? AV_CODEC_FLAG_GLOBAL_HEADER : 0);
    context->gop_size = 300;
    return OpenContext(std::move(context), nullptr);
}

CodecContext LLibavVideoEncoder::MakeContext(CodecId codec, const LVideoStreamFormat& format)
{
    constexpr int kMostThreads = 16;
    constexpr int kRowsPerSlice = 16;
    CodecContext context = CodecContext::Encoder(codec);
    if (!context || !format.image.IsValid())
        return {};
    const LRational timeBase = FrameRateToTimeBase(format.frameRate);
    context->width = format.image.width;
    context->height = format.image.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->sample_aspect_ratio = {format.image.pixelAspect.num, format.image.pixelAspect.den};
    context->time_base = {timeBase.num, timeBase.den};
    context->framerate = {timeBase.den, timeBase.num};
    context->max_b_frames = 0;
    // No more threads than rows of 16 lines, the least a slice can hold: a height of 120 allows 8.
    context->thread_count =
        std::min({ChooseCodecThreadCount(codec), kMostThreads, DivideRoundingUp(format.image.height, kRowsPerSlice)});
    return context;
}

bool LLibavVideoEncoder::OpenContext(CodecContext context, FFmpegOptions* options)
{
    if (!context.Open(options))
        return false;
    m_codec = std::make_unique<Codec>();
    m_codec->context = std::move(context);
    return true;
}

AVCodecContext* LLibavVideoEncoder::GetContext() const
{
    return m_codec ? m_codec->context.Get() : nullptr;
}

LRational LLibavVideoEncoder::GetTimeBase() const
{
    return m_codec ? LRational{m_codec->context->time_base.num, m_codec->context->time_base.den} : LRational{0, 1};
}

ByteSpan LLibavVideoEncoder::GetConfig() const
{
    return m_codec ? ByteSpan(m_codec->context->extradata, size_t(m_codec->context->extradata_size)) : ByteSpan();
}

bool LLibavVideoEncoder::EncodeFrame(LVideoFrame& frame)
{
    if (!m_codec || m_flushing || m_failed)
        return false;
    const CodecContext& context = m_codec->context;
    LImageBuffer& image = frame.GetImage();
    // Such a picture is refused without setting m_failed, so later ones that fit are still
    // encoded.
    if (!image.IsValid() || !IsYuv420Format(image.GetPixelFormat()) ||
        image.GetSize() != LSize{context->width, context->height})
        return false;

    const int64_t time = av_rescale_q(frame.GetTime(), {1, 1000}, context->time_base);
    // The codec needs rising times, so a picture that rounds to a time already used is dropped and
    // reported as accepted. At a time base of 1/25, 40 ms and 50 ms both become 1, and the second
    // is dropped. Starting from -1, m_lastTime lets time 0 through.
    if (time <= m_lastTime)
        return true;
    m_lastTime = time;

    if (!ShareWithFrame(image, *m_codec->frame) ||
        (context->pix_fmt != AV_PIX_FMT_YUV420P && !m_codec->ConvertFrame())) {
        context.PassOnShortage();
        return false;
    }
    // Taken only now, because ConvertFrame may have put another frame in place.
    AVFrame& picture = *m_codec->frame;
    picture.pts = time;
    // Dropped pictures do not reach this count, so the index is the picture's number among those
    // sent to the codec.
    picture.quality = ChoosePictureQuality(m_pictureCount++);
    picture.pict_type = StartsGroup(frame.GetTime()) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    picture.sample_aspect_ratio = context->sample_aspect_ratio;
    picture.interlaced_frame = m_fieldOrder != FieldOrder::Progressive;
    picture.top_field_first = m_fieldOrder == FieldOrder::TopFirst;
    m_failed = avcodec_send_frame(context.Get(), &picture) < 0;
    // Gives up this side's reference; the codec keeps its own for as long as it needs the pixels.
    av_frame_unref(&picture);
    if (m_failed)
        context.PassOnShortage();
    return !m_failed;
}

int LLibavVideoEncoder::ChoosePictureQuality(int64_t)
{
    return m_codec->context->global_quality;
}

bool LLibavVideoEncoder::Flush()
{
    // The exchange lets the null frame, which starts the draining, be sent only once, and
    // m_flushing makes EncodeFrame refuse further pictures.
    if (m_codec && !std::exchange(m_flushing, true) && avcodec_send_frame(m_codec->context.Get(), nullptr) < 0) {
        m_failed = true;
        m_codec->context.PassOnShortage();
    }
    return !m_failed;
}

bool LLibavVideoEncoder::ReceivePacket(LMediaPacket& packet)
{
    if (!m_codec || m_failed)
        return false;
    AVPacket& coded = *m_codec->packet;
    if (const int result = avcodec_receive_packet(m_codec->context.Get(), &coded); result < 0) {
        // False also stands for "nothing yet" and "drained"; IsFailed tells these from an error.
        m_failed = result != AVERROR(EAGAIN) && result != AVERROR_EOF;
        if (m_failed)
            m_codec->context.PassOnShortage();
        return false;
    }
    ToMediaPacket(coded, m_codec->context->time_base, packet);
    // These are ticks of the codec's time base. A packet without a decoding time is decoded when
    // it is shown.
    packet.dts = coded.dts != AV_NOPTS_VALUE ? coded.dts : coded.pts;
    packet.pts = coded.pts;
    packet.flags = PictureFlags(coded);
    return true;
}

} // namespace tolvane
