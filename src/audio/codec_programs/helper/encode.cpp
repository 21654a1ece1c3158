/*
 * Encodes 16-bit samples from standard input with libavcodec and writes the stream to standard
 * output. EncodeAmr and EncodeAac choose the settings and a sink that adds the framing.
 * EncodeInput does the shared work: it opens the encoder, reads one encoder frame of samples at a
 * time, converts it with MakeSoundFrame and passes it to EncodeFrame, which hands the finished
 * packets to the sink.
 */
#include "audio/codec_programs/codec_formats.h"
#include "audio/codec_programs/helper/helper.h"
#include "base/descriptor.h"
#include "codec/ffmpeg.h"

#include <functional>
#include <unistd.h>

namespace tolvane::codec_helper {
namespace {

using PacketSink = std::function<bool(ByteSpan)>;

// The speakers of AAC's channel configurations, by channel count.
constexpr uint64_t kAacLayouts[] = {0,
                                    AV_CH_LAYOUT_MONO,
                                    AV_CH_LAYOUT_STEREO,
                                    AV_CH_LAYOUT_SURROUND,
                                    AV_CH_LAYOUT_4POINT0,
                                    AV_CH_LAYOUT_5POINT0_BACK,
                                    AV_CH_LAYOUT_5POINT1_BACK,
                                    0,
                                    AV_CH_LAYOUT_7POINT1};

// A null frame flushes the encoder.
bool EncodeFrame(const CodecContext& encoder, const AVFrame* frame, const PacketSink& sink)
{
    const PacketPtr packet = MakePacket();
    int result = avcodec_send_frame(encoder.Get(), frame);
    // The encoder may hold samples back, so one frame can give no packet, or several.
    while (result >= 0 && (result = avcodec_receive_packet(encoder.Get(), packet.get())) >= 0) {
        if (!sink({packet->data, static_cast<size_t>(packet->size)}))
            return false;
    }
    // EAGAIN means that the encoder wants another frame, EOF that a flush is complete. Both are
    // success; any other code is an error.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

FramePtr MakeSoundFrame(const CodecContext& encoder, std::span<const int16_t> samples, int64_t time)
{
    FramePtr frame = MakeFrame();
    // Format, sample count and layout must be set before av_frame_get_buffer, which sizes the
    // planes by them.
    frame->format = encoder->sample_fmt;
    frame->nb_samples = encoder->frame_size;
    frame->pts = time;
    if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;

    const size_t channels = encoder->ch_layout.nb_channels;
    for (size_t i = 0; i < samples.size(); ++i) {
        // 16-bit samples stay interleaved, while float samples get a plane for each channel: in
        // stereo, sample 5 goes to plane 5 % 2 = 1 at position 5 / 2 = 2. Dividing by 32768 maps
        // -32768 to -1.0.
        if (encoder->sample_fmt == AV_SAMPLE_FMT_S16)
            reinterpret_cast<int16_t*>(frame->data[0])[i] = samples[i];
        else
            reinterpret_cast<float*>(frame->extended_data[i % channels])[i / channels] = samples[i] / 32768.0f;
    }
    return frame;
}

bool EncodeInput(CodecContext encoder, AVSampleFormat format, int sampleRate, uint64_t layout, int64_t bitRate,
                 const PacketSink& sink)
{
    if (!encoder || av_channel_layout_from_mask(&encoder->ch_layout, layout) < 0)
        return false;
    // The settings have to be in place before Open, which in turn determines the frame_size that
    // the loop below reads by.
    encoder->sample_fmt = format;
    encoder->sample_rate = sampleRate;
    encoder->bit_rate = bitRate;
    encoder->flags |= AV_CODEC_FLAG_BITEXACT; // no version text in the stream
    if (!encoder.Open())
        return false;

    for (int64_t time = 0;; time += encoder->frame_size) {
        // A new, zeroed buffer for each frame, so that a short last read is filled up with
        // silence: if 500 of 2048 samples arrive, the other 1548 are 0.
        std::vector<int16_t> samples(static_cast<size_t>(encoder->frame_size) * encoder->ch_layout.nb_channels);
        const std::optional<size_t> count = ReadAll(STDIN_FILENO, WritableBytesOf(std::span(samples)));
        // Having read nothing at the end of the input flushes the encoder; a read error, which
        // leaves count without a value, is a failure.
        if (count.value_or(0) == 0)
            return count && EncodeFrame(encoder, nullptr, sink);
        const FramePtr frame = MakeSoundFrame(encoder, samples, time);
        if (!frame || !EncodeFrame(encoder, frame.get(), sink))
            return false;
    }
}

} // namespace

bool EncodeAmr(int bitRate)
{
    const auto put = [](ByteSpan bytes) { return WriteAll(STDOUT_FILENO, bytes); };
    // The magic has to precede the first frame, since LAmrEncoderProcess::TakeFrame skips that
    // many bytes once.
    return put(AsBytes(kAmrMagic)) && EncodeInput(CodecContext::Encoder(CodecId::AmrNb), AV_SAMPLE_FMT_S16,
                                                  kAmrSampleRate, AV_CH_LAYOUT_MONO, bitRate, put);
}

bool EncodeAac(int sampleRate, int channels, int kilobitsPerSecond, bool raw)
{
    // Counts 0 and 7 pass this test, but their mask is 0, which av_channel_layout_from_mask
    // refuses in EncodeInput.
    if (channels < 0 || channels >= std::ssize(kAacLayouts))
        return false;
    return EncodeInput(CodecContext::Encoder(CodecId::Aac), AV_SAMPLE_FMT_FLTP, sampleRate, kAacLayouts[channels],
                       kilobitsPerSecond * int64_t{1000}, [&](ByteSpan frame) {
                           const LByteBuffer header =
                               raw ? LByteBuffer() : MakeAdtsHeader(sampleRate, channels, frame.size());
                           ByteWriter block;
                           // The length covers the ADTS header as well, so that
                           // LAacEncoderProcess::TakeFrame gets header and payload as one frame.
                           block.U32Le(header.size() + frame.size());
                           block.Bytes(header);
                           block.Bytes(frame);
                           return WriteAll(STDOUT_FILENO, block.Data());
                       });
}

} // namespace tolvane::codec_helper
