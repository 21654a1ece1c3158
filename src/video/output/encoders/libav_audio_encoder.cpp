/*
 * Encodes interleaved float samples through a libavcodec encoder, with packets pulled by the
 * caller. WriteSamples just queues the samples; ReceivePacket asks the codec for a packet and,
 * when the codec wants input, has SendFrame cut one frame off the queue, convert it and send it.
 * EndOfInput sets a flag that lets SendFrame pad a short last frame and then drain the codec. A
 * codec or conversion error sets m_failed, after which no samples are taken and no packets come
 * out.
 */
#include "video/output/encoders/libav_audio_encoder.h"

#include "codec/ffmpeg.h"

namespace tolvane {
namespace {

// For codecs that take any number of samples.
constexpr int kDefaultFrameSamples = 1024;

} // namespace

struct LLibavAudioEncoder::Codec {
    CodecContext context;
    SwrContextPtr converter;
    FramePtr frame = MakeFrame();
    PacketPtr packet = MakePacket();
};

LLibavAudioEncoder::LLibavAudioEncoder() = default;
LLibavAudioEncoder::~LLibavAudioEncoder() = default;

CodecContext LLibavAudioEncoder::MakeContext(const AudioStreamParams& params)
{
    CodecContext context = CodecContext::Encoder(params.codec);
    if (!context || !context->codec->sample_fmts || params.sampleRate <= 0 || params.channels <= 0)
        return {};
    // The first sample format that the encoder lists is taken; the converter set up in Open brings
    // the float input to it.
    context->sample_fmt = context->codec->sample_fmts[0];
    context->sample_rate = params.sampleRate;
    context->time_base = {1, params.sampleRate};
    av_channel_layout_default(&context->ch_layout, params.channels);
    context->bit_rate = context->rc_min_rate = context->rc_max_rate = params.bitRate * int64_t(1000);
    if (params.configInContainer)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return context;
}

bool LLibavAudioEncoder::Open(const AudioStreamParams& params)
{
    CodecContext context = MakeContext(params);
    // The context has to be open before it is handed on, because the codec sets frame_size while
    // opening and the other Open sizes its frame by that.
    return params.bitRate > 0 && context.Open() && Open(std::move(context));
}

bool LLibavAudioEncoder::Open(CodecContext context)
{
    auto codec = std::make_unique<Codec>();
    SwrContext* converter = nullptr;
    // Layout and rate are the same on both sides, so only the sample format changes and each call
    // gives out as many samples as it takes in.
    swr_alloc_set_opts2(&converter, &context->ch_layout, context->sample_fmt, context->sample_rate, &context->ch_layout,
                        AV_SAMPLE_FMT_FLT, context->sample_rate, 0, nullptr);
    codec->converter.reset(converter);

    AVFrame& frame = *codec->frame;
    frame.format = context->sample_fmt;
    frame.sample_rate = context->sample_rate;
    frame.nb_samples = context->frame_size > 0 ? context->frame_size : kDefaultFrameSamples;
    if (!converter || swr_init(converter) < 0 || av_channel_layout_copy(&frame.ch_layout, &context->ch_layout) < 0 ||
        av_frame_get_buffer(&frame, 0) < 0) {
        context.PassOnShortage();
        return false;
    }
    codec->context = std::move(context);
    m_codec = std::move(codec);
    return true;
}

ByteSpan LLibavAudioEncoder::GetConfig() const
{
    return m_codec ? ByteSpan(m_codec->context->extradata, size_t(m_codec->context->extradata_size)) : ByteSpan();
}

bool LLibavAudioEncoder::WriteSamples(const float* samples, int64_t frames)
{
    if (!m_codec || m_inputEnded || m_failed)
        return false;
    // SendFrame only moves m_samplesTaken forward; the used samples are erased here, once per
    // write instead of once per frame.
    m_samples.erase(m_samples.begin(), m_samples.begin() + ptrdiff_t(std::exchange(m_samplesTaken, 0)));
    m_samples.insert(m_samples.end(), samples, samples + frames * m_codec->context->ch_layout.nb_channels);
    return true;
}

bool LLibavAudioEncoder::EndOfInput()
{
    m_inputEnded = true;
    return !m_failed;
}

bool LLibavAudioEncoder::ReceivePacket(LMediaPacket& packet)
{
    while (m_codec && !m_failed) {
        const CodecContext& context = m_codec->context;
        const int result = avcodec_receive_packet(context.Get(), m_codec->packet.get());
        if (result >= 0) {
            ToMediaPacket(*m_codec->packet, {1, context->sample_rate}, packet);
            // The codec stamps its first packet with minus its delay. With an initial padding of
            // 256 samples, -256 becomes 0 here, unless the delay is to stay before 0.
            packet.pts = av_rescale_q(packet.pts, context->time_base, {1, context->sample_rate});
            if (!m_delayBeforeZero)
                packet.pts += context->initial_padding;
            packet.dts = packet.pts;
            packet.flags = LMediaPacket::kKeyFrame;
            return true;
        }
        // EAGAIN asks for more input and EOF means fully drained, so neither is a failure. Only
        // EAGAIN leads to another round.
        m_failed = result != AVERROR(EAGAIN) && result != AVERROR_EOF;
        if (result != AVERROR(EAGAIN) || !SendFrame())
            break;
    }
    if (m_codec && m_failed)
        m_codec->context.PassOnShortage();
    return false;
}

// False when more samples have to come first, and on failure.
bool LLibavAudioEncoder::SendFrame()
{
    const CodecContext& context = m_codec->context;
    AVFrame& frame = *m_codec->frame;
    const size_t needed = size_t(frame.nb_samples) * size_t(frame.ch_layout.nb_channels);
    const size_t available = m_samples.size() - m_samplesTaken;
    if (available < needed && !m_inputEnded)
        return false;
    // Reached only after the end of input. The null frame starts the draining, and true sends
    // ReceivePacket back for the packets that the codec still holds.
    if (available == 0) {
        m_failed = avcodec_send_frame(context.Get(), nullptr) < 0;
        return !m_failed;
    }

    // The new elements are zeros, which is silence: with 1024 samples of two channels needed and
    // 500 floats left, 1548 are added. It must precede taking the input pointer, since resizing
    // can move the data.
    if (available < needed)
        m_samples.resize(m_samplesTaken + needed);
    const auto* input = reinterpret_cast<const uint8_t*>(m_samples.data() + m_samplesTaken);
    m_samplesTaken += needed;
    frame.pts = av_rescale_q(m_framesSent, {1, context->sample_rate}, context->time_base);
    m_framesSent += frame.nb_samples;
    // The codec may still hold a reference to the buffer of the previous frame, so the frame gets
    // a buffer of its own before it is written again.
    m_failed =
        av_frame_make_writable(&frame) < 0 ||
        swr_convert(m_codec->converter.get(), frame.extended_data, frame.nb_samples, &input, frame.nb_samples) < 0 ||
        avcodec_send_frame(context.Get(), &frame) < 0;
    return !m_failed;
}

} // namespace tolvane
