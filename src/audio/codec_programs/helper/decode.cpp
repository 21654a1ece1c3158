/*
 * Decodes AMR-NB, AAC or AC-3 from standard input to 16-bit samples on standard output, through
 * libavcodec. AAC and AC-3 share AnswerBlocks, which answers each length-prefixed packet with
 * exactly one block; AMR reads bare frames and answers each with a fixed number of samples. The
 * reader at the other end counts on one answer for each input, so a packet that cannot be decoded
 * still gets one. Decoder holds the codec and the converter that brings its frames to the wanted
 * format.
 */
#include "audio/codec_programs/codec_formats.h"
#include "audio/codec_programs/codec_pipe.h"
#include "audio/codec_programs/helper/helper.h"
#include "codec/ffmpeg.h"

#include <functional>
#include <unistd.h>

namespace tolvane::codec_helper {
namespace {

// Decodes packets to 16-bit samples of one channel count, and of one rate unless that is 0.
class Decoder {
public:
    // Members are initialised in the order of their declaration, so m_codec has to stay declared
    // before m_open, which opens it.
    Decoder(CodecContext codec, int sampleRate, int channels)
        : m_codec(std::move(codec)), m_sampleRate(sampleRate), m_channels(channels), m_open(m_codec.Open())
    {}

    bool IsOpen() const { return m_open; }

    // Nothing for a damaged packet.
    LByteBuffer Decode(ByteSpan bytes)
    {
        const PacketPtr packet = MakePacket();
        if (!m_open || bytes.empty() || !ToAvPacket({.data = {bytes.begin(), bytes.end()}}, *packet) ||
            avcodec_send_packet(m_codec.Get(), packet.get()) < 0)
            return {};
        ByteWriter samples;
        // A packet can yield several frames or none; their samples are joined into one answer.
        for (const FramePtr frame = MakeFrame(); avcodec_receive_frame(m_codec.Get(), frame.get()) >= 0;)
            Convert(*frame, samples);
        return samples.Take();
    }

private:
    void Convert(AVFrame& frame, ByteWriter& samples)
    {
        // The converter needs a definite layout, so a frame that only tells its channel count gets
        // the usual one for that count.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&frame.ch_layout, frame.ch_layout.nb_channels);
        // swr_convert_frame sets up a fresh converter from the frames it is given and refuses a
        // later frame of another format. The second attempt runs with a new converter; if that
        // fails too, the frame adds no samples.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const FramePtr out = MakeFrame();
            out->format = AV_SAMPLE_FMT_S16;
            out->sample_rate = m_sampleRate != 0 ? m_sampleRate : frame.sample_rate;
            av_channel_layout_default(&out->ch_layout, m_channels);
            if (swr_convert_frame(m_converter.get(), out.get(), &frame) >= 0)
                return samples.Bytes({out->data[0], sizeof(int16_t) * out->nb_samples * m_channels});
            m_converter.reset(swr_alloc()); // the stream has changed its format
        }
    }

    CodecContext m_codec;
    int m_sampleRate;
    int m_channels;
    bool m_open;
    SwrContextPtr m_converter{swr_alloc()};
};

// Fewer only at the end of the input.
LByteBuffer ReadInput(size_t count)
{
    LByteBuffer bytes(count);
    // A read error gives an empty buffer, the same as the end of the input.
    bytes.resize(ReadAll(STDIN_FILENO, bytes).value_or(0));
    return bytes;
}

bool AnswerBlocks(const std::function<LByteBuffer(ByteSpan)>& decode)
{
    for (LByteBuffer prefix = ReadInput(4); !prefix.empty(); prefix = ReadInput(4)) {
        const size_t length = ByteReader(prefix).U32Be();
        // Checked before ReadInput allocates that much.
        if (length > kMaxCodecBlockBytes)
            return false;
        const LByteBuffer samples = decode(ReadInput(length));
        ByteWriter block;
        // Written for an empty result too, as a length of 0: LDecoderPipeProcess::Read waits for a
        // block for each packet sent.
        block.U32Be(samples.size());
        block.Bytes(samples);
        if (!WriteAll(STDOUT_FILENO, block.Data()))
            return false;
    }
    return true;
}

} // namespace

bool DecodeAmr()
{
    // FFmpeg's own decoder lacks the frames that stand for pauses.
    const AVCodec* complete = avcodec_find_decoder_by_name("libopencore_amrnb");
    Decoder decoder(complete ? CodecContext(complete) : CodecContext::Decoder(CodecId::AmrNb), kAmrSampleRate, 1);
    if (!decoder.IsOpen() || AsText(ReadInput(kAmrMagic.size())) != kAmrMagic)
        return false;

    for (LByteBuffer frame = ReadInput(1); !frame.empty(); frame = ReadInput(1)) {
        // AmrFrameBytes counts the header byte, which has been read already.
        const LByteBuffer payload = ReadInput(AmrFrameBytes(frame[0]) - 1);
        frame.insert(frame.end(), payload.begin(), payload.end());
        LByteBuffer samples = decoder.Decode(frame);
        // Every answer is 160 * 2 = 320 bytes, even for a frame that decoded to nothing, because
        // LAmrProcessDecoder::Read computes the size from the number of frames.
        samples.resize(kAmrFrameSamples * sizeof(int16_t));
        if (!WriteAll(STDOUT_FILENO, samples))
            return false;
    }
    return true;
}

bool DecodeAac(int objectType, int sampleRate)
{
    constexpr int kLongTermPrediction = 4; // the types beyond it are extensions of LC, which the decoder detects
    // Types outside 1 to 4 are decoded as LC, among them -1 for unknown and 5.
    if (objectType < 1 || objectType > kLongTermPrediction)
        objectType = kAacLowComplexity;

    // We are not told the channels: the configuration is the first that decodes a packet.
    std::optional<Decoder> decoder;
    return AnswerBlocks([&](ByteSpan packet) {
        if (decoder)
            return decoder->Decode(packet);
        for (const int channels : {2, 1, 3, 4, 5, 6, 8}) {
            CodecContext codec = CodecContext::Decoder(CodecId::Aac);
            codec.SetExtraData(MakeAudioSpecificConfig(objectType, sampleRate, channels));
            // emplace replaces the previous candidate, so the one that yields samples stays in
            // decoder for all later packets and the search is not run again.
            LByteBuffer samples = decoder.emplace(std::move(codec), AacDecodedSampleRate(sampleRate), 2).Decode(packet);
            if (!samples.empty())
                return samples;
        }
        // Without this, the last candidate would be kept although it decoded nothing. The next
        // packet starts the search afresh.
        decoder.reset();
        return LByteBuffer();
    });
}

bool DecodeAc3()
{
    // A rate of 0 leaves the samples at the stream's own rate; the two channels are what
    // LAc3ProcessDecoder reports.
    Decoder decoder(CodecContext::Decoder(CodecId::Ac3), 0, 2);
    return decoder.IsOpen() && AnswerBlocks([&](ByteSpan packet) { return decoder.Decode(packet); });
}

} // namespace tolvane::codec_helper
