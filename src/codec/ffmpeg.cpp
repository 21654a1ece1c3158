#include "codec/ffmpeg.h"

#include <algorithm>
#include <mutex>

namespace tolvane {
namespace {

// Without the prefix, a name such as "concat:a|b" or "http:x" would choose a protocol.
std::string LocalUrl(const std::string& path)
{
    return "file:" + path;
}

bool ReplaceExtraData(uint8_t*& data, int& size, std::span<const uint8_t> bytes)
{
    auto* copy = static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!copy)
        return false;
    std::copy(bytes.begin(), bytes.end(), copy);
    av_free(data);
    data = copy;
    size = static_cast<int>(bytes.size());
    return true;
}

} // namespace

void InitFFmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string FFmpegNotice()
{
    return std::string("This application may use the FFmpeg component.\r\nCopyright the FFmpeg project, under the ") +
           avcodec_license() + ".\r\nhttps://ffmpeg.org";
}

void OutputFormatDeleter::operator()(AVFormatContext* context) const
{
    if (!(context->flags & AVFMT_FLAG_CUSTOM_IO))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

FramePtr MakeFrame()
{
    return FramePtr(av_frame_alloc());
}

PacketPtr MakePacket()
{
    return PacketPtr(av_packet_alloc());
}

CodecContext::CodecContext(const AVCodec* codec) : m_context(codec ? avcodec_alloc_context3(codec) : nullptr)
{
    InitFFmpeg();
}

CodecContext CodecContext::Decoder(CodecId codec)
{
    return CodecContext(avcodec_find_decoder(ToFFmpegCodec(codec)));
}

CodecContext CodecContext::Decoder(const AVStream& stream)
{
    CodecContext context(avcodec_find_decoder(stream.codecpar->codec_id));
    if (!context || avcodec_parameters_to_context(context.Get(), stream.codecpar) < 0)
        return {};
    context->pkt_timebase = stream.time_base;
    return context;
}

CodecContext CodecContext::Encoder(CodecId codec)
{
    return CodecContext(avcodec_find_encoder(ToFFmpegCodec(codec)));
}

bool CodecContext::Open(FFmpegOptions* options)
{
    if (!OpenUncounted(options))
        return false;
    m_token = std::make_unique<OpenCodecToken>();
    return true;
}

bool CodecContext::OpenUncounted(FFmpegOptions* options)
{
    return m_context && avcodec_open2(Get(), nullptr, options ? options->Address() : nullptr) >= 0;
}

bool CodecContext::SetExtraData(std::span<const uint8_t> bytes)
{
    return m_context && ReplaceExtraData(m_context->extradata, m_context->extradata_size, bytes);
}

bool SetExtraData(AVCodecParameters& codec, std::span<const uint8_t> bytes)
{
    return ReplaceExtraData(codec.extradata, codec.extradata_size, bytes);
}

InputFormatPtr OpenLocalInput(const std::string& path, const char* formatName, uint64_t startOffset)
{
    InitFFmpeg();
    FFmpegOptions options;
    options.Set("protocol_whitelist", "file");
    options.Set("pattern_type", "none");
    options.Set("skip_initial_bytes", static_cast<int64_t>(startOffset));

    const AVInputFormat* format = formatName ? av_find_input_format(formatName) : nullptr;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, LocalUrl(path).c_str(), format, options.Address()) < 0)
        return nullptr;
    InputFormatPtr context(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0)
        return nullptr;
    return context;
}

void ToMediaPacket(const AVPacket& from, AVRational timeBase, LMediaPacket& to)
{
    static_assert(kNoPacketTime == AV_NOPTS_VALUE);
    to.pts = from.pts;
    to.dts = from.dts;
    to.duration = from.duration;
    to.timeBaseNum = timeBase.num;
    to.timeBaseDen = timeBase.den;
    to.flags = (from.flags & AV_PKT_FLAG_KEY) ? LMediaPacket::kKeyFrame : 0;
    to.data.assign(from.data, from.data + from.size);
}

bool ToAvPacket(const LMediaPacket& from, AVPacket& to)
{
    av_packet_unref(&to);
    if (av_new_packet(&to, static_cast<int>(from.data.size())) < 0)
        return false;
    std::copy(from.data.begin(), from.data.end(), to.data);
    to.pts = from.pts;
    to.dts = from.dts;
    to.duration = from.duration;
    to.flags = from.IsKeyFrame() ? AV_PKT_FLAG_KEY : 0;
    return true;
}

} // namespace tolvane
