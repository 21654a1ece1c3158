/*
 * Decodes H.264 and HEVC tracks with libavcodec into 8-bit 4:2:0 images of the track's size. The
 * configuration record is checked first, because the output format is fixed before any picture has
 * been seen. Packets go in through SendPacket, and ReceiveFrame hands out pictures by way of the
 * PictureConverter, timed by the time base of the latest packet.
 */
#include "video/input/decoders/libav_video_decoder.h"

#include "video/input/decoders/picture_converter.h"

namespace tolvane {
namespace {

bool IsPlainAvc(ByteReader config)
{
    constexpr uint8_t kHigh10Profile = 110; // the first of those with deep or dense samples
    config.Skip(5);
    const int parameterSets = config.U8() & 0x1F;
    ByteReader first = config.Sub(config.U16Be());
    first.Skip(1); // NAL header
    const uint8_t profile = first.U8();
    // Without a parameter set, the bytes read as its length and profile would belong to something
    // else. High, 100, passes; High 4:2:2, 122, does not.
    return parameterSets > 0 && first.Ok() && profile < kHigh10Profile;
}

bool IsPlainHevc(ByteReader config)
{
    constexpr int kChroma420 = 1;
    const uint8_t version = config.U8();
    // With the version, 16 bytes are passed, which leads to the chroma format. The two bytes after
    // it hold the bit depths less 8, so 10-bit video gives 2 and is turned down.
    config.Skip(15);
    const int chromaFormat = config.U8() & 3;
    const int extraLumaBits = config.U8() & 7;
    const int extraChromaBits = config.U8() & 7;
    return config.Ok() && version == 1 && chromaFormat == kChroma420 && extraLumaBits == 0 && extraChromaBits == 0;
}

CodecId MapCodecKind(Mp4VideoCodec codec, ByteSpan config)
{
    if (codec == Mp4VideoCodec::H264 && IsPlainAvc(ByteReader(config)))
        return CodecId::H264;
    if (codec == Mp4VideoCodec::Hevc && IsPlainHevc(ByteReader(config)))
        return CodecId::Hevc;
    return CodecId::None;
}

class LLibavVideoDecoder final : public LVideoDecoder {
public:
    LLibavVideoDecoder(CodecContext decoder, const Mp4VideoInfo& video)
        : m_decoder(std::move(decoder)), m_converter({GetPixelFormat(), video.width, video.height})
    {}

    ImagePixelFormat GetPixelFormat() const override { return ImagePixelFormat::Yuv420p; }

    bool SendPacket(const LMediaPacket& packet) override
    {
        if (packet.timeBaseDen <= 0)
            return false;
        if (packet.data.empty()) // libavcodec would take it for the end
            return true;
        // Kept for ReceiveFrame, since libavcodec returns timestamps in the units of the packets.
        m_timeBase = {packet.timeBaseNum, packet.timeBaseDen};
        if (!ToAvPacket(packet, *m_packet))
            throw std::bad_alloc();
        // A refusal may also be AVERROR(EAGAIN), which asks for pictures to be received before
        // more packets are sent.
        if (avcodec_send_packet(m_decoder.Get(), m_packet.get()) >= 0)
            return true;
        m_decoder.PassOnShortage();
        return false;
    }

    // The null packet starts draining: ReceiveFrame gives the pictures held back, and new packets
    // are taken only after Reset.
    void EndOfStream() override { avcodec_send_packet(m_decoder.Get(), nullptr); }

    bool ReceiveFrame(LVideoFrame& frame) override
    {
        // A new frame for each picture, because the image may go on sharing the last one's memory.
        const std::shared_ptr<AVFrame> picture = MakeFrame();
        if (const int result = avcodec_receive_frame(m_decoder.Get(), picture.get()); result < 0) {
            // These two only mean that no picture is ready, or that none is left.
            if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
                m_decoder.PassOnShortage();
            return false;
        }
        if (!m_converter.Convert(picture, frame.GetImage())) {
            m_decoder.PassOnShortage();
            return false;
        }
        // Frames before the start keep their times, by which they are left out.
        const int64_t stamp = picture->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : picture->best_effort_timestamp;
        // In milliseconds: stamp 9000 at 1/90000 gives 9000 * 1000 / 90000 = 100. The numerator is
        // widened before it is multiplied, as the product may not fit an int.
        frame.SetTime(Rescale(stamp, int64_t(m_timeBase.num) * 1000, m_timeBase.den));
        frame.SetFlags(0);
        m_fieldOrder = !picture->interlaced_frame ? FieldOrder::Progressive
                       : picture->top_field_first ? FieldOrder::TopFirst
                                                  : FieldOrder::BottomFirst;
        return true;
    }

    FieldOrder GetFieldOrder() const override { return m_fieldOrder; }

    // Drops queued packets and pictures, as a seek needs; the time base stays until the next
    // packet sets it.
    void Reset() override { avcodec_flush_buffers(m_decoder.Get()); }

private:
    CodecContext m_decoder;
    PictureConverter m_converter;
    PacketPtr m_packet = MakePacket();
    AVRational m_timeBase = {1, 1000};
    FieldOrder m_fieldOrder = FieldOrder::Progressive;
};

} // namespace

std::unique_ptr<LVideoDecoder> CreateLibavVideoDecoder(const Mp4VideoInfo& video, ByteSpan config)
{
    CodecContext decoder = CodecContext::Decoder(MapCodecKind(video.codec, config));
    // Configuration and size must be in place before the decoder is opened, which is when
    // libavcodec reads them.
    if (!decoder.SetExtraData(config))
        return nullptr;
    decoder->width = video.width;
    decoder->height = video.height;
    if (!OpenVideoDecoder(decoder))
        return nullptr;
    return std::make_unique<LLibavVideoDecoder>(std::move(decoder), video);
}

} // namespace tolvane
