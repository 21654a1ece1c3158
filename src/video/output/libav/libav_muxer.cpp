/*
 * Feeds encoded packets to libavformat and sends the bytes it produces to the movie's output file
 * through a custom I/O context. Streams are added first, either from plain parameters or from an
 * open encoder; Start then writes the header, WritePacket passes pictures, sound and due subtitles
 * on, and Finish writes the trailer and closes the file. The flag m_started guards this order: no
 * packet or trailer is written without a header. Where FFmpeg fails, the allocation watch decides
 * whether that is reported as false or as std::bad_alloc.
 */
#include "video/output/libav/libav_muxer.h"

#include "video/output/codec_params.h"
#include "video/output/libav/text_streams.h"

namespace tolvane {
namespace {

constexpr int kIoBufferBytes = 64 * 1024;

struct FormatName {
    ContainerType type;
    const char* name;
};

constexpr FormatName kFormatNames[] = {
    {ContainerType::Avi, "avi"},
    {ContainerType::WindowsMedia, "asf"},
    {ContainerType::Mpeg, "dvd"},
    {ContainerType::ThreeGp, "3gp"},
    {ContainerType::Mp4, "mp4"},
    {ContainerType::Mov, "mov"},
    {ContainerType::Flv, "flv"},
    {ContainerType::Vob, "dvd"},
    {ContainerType::Swf, "swf"},
    {ContainerType::RealMedia, "rm"},
    {ContainerType::Dv, "dv"},
    {ContainerType::M2ts, "mpegts"},
    {ContainerType::Matroska, "matroska"},
    {ContainerType::Ogg, "ogg"},
    {ContainerType::WebM, "webm"},
    {ContainerType::M4v, "ipod"},
    {ContainerType::Divx, "avi"},
    {ContainerType::Xvid, "avi"},
    {ContainerType::Amv, "amv"},
};

CodecId VideoCodecOf(const LVideoOutputSettings& settings)
{
    // Settings without codec parameters fall back to the codec of a default VideoCodecParams.
    return settings.GetCodecParams().value_or(VideoCodecParams()).videoCodec;
}

OutputFormatPtr MakeFormatContext(const char* formatName, const std::string& path)
{
    InitFFmpeg();
    AVFormatContext* context = nullptr;
    // The name serves only to read the file back, when its index is moved to the front.
    if (formatName && avformat_alloc_output_context2(&context, nullptr, formatName, ("file:" + path).c_str()) >= 0) {
        // Tells libavformat that the I/O context is supplied from outside; OpenIo sets it later.
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
        context->interrupt_callback = MakeInterruptCallback(); // for what it reads back
    }
    // The pointer is null when there is no format name or the allocation fails, and the methods
    // test for that.
    return OutputFormatPtr(context);
}

// The size of the decoder's buffer and the peak rate, by which program streams are paced.
void CopyBufferProperties(const AVCodecContext& encoder, AVStream& stream)
{
    for (const AVPacketSideData& data : std::span(encoder.coded_side_data, size_t(encoder.nb_coded_side_data))) {
        if (uint8_t* copy = av_stream_new_side_data(&stream, data.type, data.size))
            std::copy_n(data.data, data.size, copy);
    }
}

} // namespace

// The exceptions come before the table, and the first that applies wins. An Mp4 with the iPod
// muxer gives "ipod", but if it also uses the PSP muxer and its codec is not H.264, it gives
// "psp". Mpeg gives "mpeg" for MPEG-1 video and falls through to "dvd" for other codecs.
const char* FindLibavFormatName(const LVideoOutputSettings& settings)
{
    if (settings.UsesPspMuxer() && settings.videoCodec != CodecId::H264)
        return "psp";
    if (settings.type == ContainerType::Mp4 && settings.mp4.iPodMuxer)
        return "ipod";
    if (settings.type == ContainerType::Mpeg && settings.mpeg.videoCodec == CodecId::Mpeg1Video)
        return "mpeg";
    const auto* row = std::ranges::find(kFormatNames, settings.type, &FormatName::type);
    return row == std::end(kFormatNames) ? nullptr : row->name;
}

void LLibavMuxer::IoDeleter::operator()(AVIOContext* io) const
{
    // libavformat may have replaced the buffer it was given, so the one the context holds now is
    // freed. It has to go first, because avio_context_free leaves the buffer alone.
    av_free(io->buffer);
    avio_context_free(&io);
}

// The test for the index goes by the multiplexer's own name, so "mov", "ipod" and "psp" do not get
// theirs moved to the front. It reads m_context, which must therefore stay declared ahead of
// m_indexInFront.
LLibavMuxer::LLibavMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings)
    : m_file(file), m_context(MakeFormatContext(FindLibavFormatName(settings), file.Path())),
      m_videoCodec(VideoCodecOf(settings)),
      m_indexInFront(m_context && std::string_view(m_context->oformat->name) == "mp4")
{}

// Defined here because the header only declares LibavTextStreams, and deleting one takes the
// complete type.
LLibavMuxer::~LLibavMuxer() = default;

bool LLibavMuxer::WantsGlobalHeaders() const
{
    return m_context && (m_context->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

// Fills the slot it is given, m_video or m_audio, and refuses a second stream of the same kind by
// returning null while the first stays in place.
AVStream* LLibavMuxer::NewStream(AVStream*& slot, AVMediaType type, AVRational timeBase)
{
    if (!m_context || slot || !(slot = avformat_new_stream(m_context.get(), nullptr)))
        return nullptr;
    slot->codecpar->codec_type = type;
    slot->time_base = timeBase;
    // The time base of video is the length of one frame, so its inverse is the rate: 1/25 gives 25
    // frames a second.
    if (type == AVMEDIA_TYPE_VIDEO)
        slot->avg_frame_rate = av_inv_q(timeBase);
    return slot;
}

int LLibavMuxer::AddVideoStream(const LVideoStreamFormat& format)
{
    const LRational timeBase = FrameRateToTimeBase(format.frameRate);
    AVStream* stream = NewStream(m_video, AVMEDIA_TYPE_VIDEO, {timeBase.num, timeBase.den});
    if (!stream)
        return -1;
    AVCodecParameters& codec = *stream->codecpar;
    codec.codec_id = ToFFmpegCodec(m_videoCodec);
    codec.format = AV_PIX_FMT_YUV420P;
    codec.width = format.image.width;
    codec.height = format.image.height;
    codec.sample_aspect_ratio = {format.image.pixelAspect.num, format.image.pixelAspect.den};
    stream->sample_aspect_ratio = codec.sample_aspect_ratio;

    // With this tag the parameter sets are kept in the sample description and not in the pictures.
    constexpr uint32_t kHevcWithRecord = MKTAG('h', 'v', 'c', '1');
    const std::string_view container = m_context->oformat->name;
    if (m_videoCodec == CodecId::Hevc && (container == "mp4" || container == "mov"))
        codec.codec_tag = kHevcWithRecord;
    return stream->index;
}

int LLibavMuxer::AddAudioStream(const AudioStreamParams& params)
{
    AVStream* stream = NewStream(m_audio, AVMEDIA_TYPE_AUDIO, {1, params.sampleRate});
    if (!stream)
        return -1;
    AVCodecParameters& codec = *stream->codecpar;
    codec.codec_id = ToFFmpegCodec(params.codec);
    codec.sample_rate = params.sampleRate;
    // The parameters count in kbit/s and FFmpeg in bit/s, so 128 becomes 128000; the 64-bit factor
    // keeps the product from overflowing an int.
    codec.bit_rate = params.bitRate * int64_t{1000};
    codec.frame_size = GetAudioFrameSamples(params.codec, params.sampleRate);
    av_channel_layout_default(&codec.ch_layout, params.channels);
    return stream->index;
}

// The encoder has to be open already, as its extra data and coded side data are filled in by
// opening it. Video goes to the video slot, and anything else to the audio slot.
int LLibavMuxer::AddStream(const AVCodecContext& encoder)
{
    const bool isVideo = encoder.codec_type == AVMEDIA_TYPE_VIDEO;
    AVStream* stream = NewStream(isVideo ? m_video : m_audio, encoder.codec_type, encoder.time_base);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, &encoder) < 0)
        return -1;
    // Kept equal to the value in the codec parameters, since libavformat refuses to write a header
    // when the two clearly differ.
    stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
    CopyBufferProperties(encoder, *stream);
    return stream->index;
}

void LLibavMuxer::SetConfig(AVStream* stream, ByteSpan config)
{
    // A stream that was refused has a null slot, and its configuration is ignored.
    if (stream)
        SetExtraData(*stream->codecpar, config);
}

void LLibavMuxer::AddTextStreams(SubtitleTracks& tracks)
{
    // Without video m_text stays null, which is why WritePacket may use m_video whenever m_text is
    // set.
    if (m_video)
        m_text = std::make_unique<LibavTextStreams>(*m_context, *m_video->codecpar, tracks);
}

bool LLibavMuxer::Start()
{
    // The I/O context must be in place before the header, which is written through it.
    if (!m_context || !OpenIo())
        return false;
    FFmpegOptions options;
    SetHeaderOptions(options);
    m_started = avformat_write_header(m_context.get(), options.Address()) >= 0;
    if (!m_started)
        m_allocations.ThrowIfRanShort();
    return m_started;
}

void LLibavMuxer::SetHeaderOptions(FFmpegOptions& options)
{
    if (m_indexInFront)
        options.Set("movflags", "faststart");
}

bool LLibavMuxer::OpenIo()
{
    // Nothing may be thrown through FFmpeg's frames: a write that runs out of memory fails, and the muxer with it.
    const auto write = [](void* self, uint8_t* bytes, int size) {
        bool written = false;
        const bool withinMemory = RunsWithinMemory([&] {
            written = static_cast<LLibavMuxer*>(self)->WriteBytes({bytes, size_t(size)});
        });
        // The callback reports all bytes or an error, never a part. Running out of memory is told
        // apart from a failed write.
        return written ? size : withinMemory ? AVERROR(EIO) : AVERROR(ENOMEM);
    };
    const auto seek = [](void* self, int64_t offset, int whence) -> int64_t {
        // Only absolute positions are served; other requests, such as the one for the file's size,
        // get -1.
        bool sought = false;
        (void)RunsWithinMemory(
            [&] { sought = whence == SEEK_SET && static_cast<LLibavMuxer*>(self)->m_file.Seek(uint64_t(offset)); });
        return sought ? offset : -1;
    };
    // Comes from av_malloc because libavformat may free or replace the buffer itself.
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    m_io.reset(buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, write, seek) : nullptr);
    // Without a context nobody has taken the buffer over, so it is freed here; av_free accepts
    // null.
    if (!m_io)
        av_free(buffer);
    m_context->pb = m_io.get();
    return m_io != nullptr;
}

// libavformat has a buffer of its own, and may read back what it has flushed.
bool LLibavMuxer::WriteBytes(ByteSpan bytes)
{
    return m_file.Write(bytes) && m_file.Flush();
}

bool LLibavMuxer::WritePacket(const LMediaPacket& packet, int stream)
{
    // The cast also catches the -1 of a refused stream, which becomes a huge number.
    if (!m_started || unsigned(stream) >= m_context->nb_streams || !Write(packet, stream))
        return false;
    if (!m_text || stream != m_video->index)
        return true;
    // Subtitles are timed in milliseconds: a picture with pts 50 in units of 1/25 s makes the
    // items due at 2000 ms follow it. They go straight to Write, so they do not trigger further
    // text.
    const int64_t timeMs = av_rescale_q(packet.pts, {packet.timeBaseNum, packet.timeBaseDen}, {1, 1000});
    return m_text->WriteDueTextItems(timeMs, [&](const LMediaPacket& item, int index) { return Write(item, index); });
}

bool LLibavMuxer::Write(const LMediaPacket& packet, int stream)
{
    // An empty packet counts as written and never reaches libavformat.
    if (packet.data.empty())
        return true;
    if (!ToAvPacket(packet, *m_packet))
        throw std::bad_alloc();
    m_packet->stream_index = stream;
    // Writing the header may have changed the stream's time base, so it is read afresh for each
    // packet. A time of 3 in units of 1/25 s becomes 10800 in units of 1/90000 s.
    av_packet_rescale_ts(m_packet.get(), {packet.timeBaseNum, packet.timeBaseDen},
                         m_context->streams[stream]->time_base);
    // Takes over the packet's reference and leaves m_packet blank for the next call. It may hold
    // data back until the other streams catch up, so success does not mean that the bytes are in
    // the file.
    if (av_interleaved_write_frame(m_context.get(), m_packet.get()) >= 0)
        return true;
    m_allocations.ThrowIfRanShort();
    return false;
}

bool LLibavMuxer::Finish()
{
    // Clearing the flag first means that a second call writes no second trailer and reports
    // failure.
    const bool started = std::exchange(m_started, false);
    const bool isComplete = started && av_write_trailer(m_context.get()) >= 0;
    // The file is closed whether or not the trailer succeeded, and before anything can be thrown
    // below.
    const bool closed = m_file.Close();
    if (started && !isComplete)
        m_allocations.ThrowIfRanShort();
    return closed && isComplete;
}

} // namespace tolvane
