#include "audio/readers/ffmpeg_packet_decoder.h"

#include "audio/readers/flac_frame.h"
#include "audio/readers/md5.h"
#include "audio/readers/mp3_info_frame.h"
#include "audio/readers/sound_chunks.h"
#include "audio/sources/sample_conversion.h"
#include "audio/tags/id3_reader.h"
#include "base/bytes.h"
#include "base/file.h"
#include "codec/container_ends.h"

#include <algorithm>

extern "C" {
#include <libavutil/parseutils.h>
}

namespace tolvane {
namespace {

// The demultiplexers that read a stream of frames, which follow one another without time stamps.
constexpr std::string_view kFrameStreams[] = {"mp3", "aac", "ac3", "eac3", "dts", "mp2"};
// This is the score of a file that has nothing but its extension, or one stray sync word, to speak for it.
constexpr int kGuessedProbeScore = 1;
// Fewer packets in another format are taken for damage.
constexpr int64_t kPacketsOfFormatChange = 8;
// So much of a packet's start finds it in the file. A frame's header alone may be the same in every frame.
constexpr size_t kPacketMarkBytes = 16;
// Holds the fields of an MP3 file's Xing frame and its LAME tag, which come soon after the frame's header.
constexpr uint64_t kMp3InfoFrameBytes = 512;
// Fewer bytes than this before the first frame of a stream of frames, or zeros after its last, are a writer's
// padding or a tag's, and no frames lost.
constexpr int64_t kLeastStrayBytes = 1024;

std::optional<PcmFormat> ToPcmFormat(int format)
{
    switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(format))) {
    case AV_SAMPLE_FMT_U8:
        return PcmFormat::U8;
    case AV_SAMPLE_FMT_S16:
        return PcmFormat::S16Le;
    case AV_SAMPLE_FMT_S32:
        return PcmFormat::S32Le;
    case AV_SAMPLE_FMT_FLT:
        return PcmFormat::Float32Le;
    case AV_SAMPLE_FMT_DBL:
        return PcmFormat::Float64Le;
    default:
        return std::nullopt;
    }
}

// WavPack has a lossy mode too, but the files that it makes are rare; DTS is seldom lossless.
bool IsLosslessCodec(AVCodecID id)
{
    const AVCodecDescriptor* codec = avcodec_descriptor_get(id);
    return codec && (codec->props & AV_CODEC_PROP_LOSSLESS) &&
           (!(codec->props & AV_CODEC_PROP_LOSSY) || codec->id == AV_CODEC_ID_WAVPACK);
}

// FLAC states its length in the STREAMINFO that every container of it carries, some behind the marker of the format.
std::optional<int64_t> StatedFlacFrames(const AVCodecParameters& codec, int sampleRate)
{
    if (codec.codec_id != AV_CODEC_ID_FLAC || !codec.extradata)
        return std::nullopt;
    ByteSpan header(codec.extradata, size_t(codec.extradata_size));
    if (header.size() >= 8 && AsText(header.first(4)) == "fLaC")
        header = header.subspan(8);
    const flac::StreamInfo info = flac::ParseStreamInfo(header);
    if (header.size() < flac::kStreamInfoBytes || info.totalSamples <= 0 || info.sampleRate <= 0)
        return std::nullopt;
    return av_rescale(info.totalSamples, sampleRate, info.sampleRate);
}

// The tags that taggers write between the frames of a stream or after them: ID3 of either version, APE, and Lyrics3,
// which stands before an ID3v1 tag.
bool StartsWithTag(ByteSpan bytes)
{
    static constexpr std::string_view kTagMarks[] = {"ID3", "TAG", "APETAGEX", "LYRICSBEGIN"};
    return std::ranges::any_of(kTagMarks, [&](std::string_view mark) { return AsText(bytes).starts_with(mark); });
}
constexpr size_t kTagMarkBytes = 11;

// An APE file of version 3.98 or later begins with a descriptor that states the sizes of its parts and the MD5 of
// all but the descriptor: the WAVE header that it keeps, the frames and the bytes after them, and then its own header
// and its seek table. A file without a descriptor, or one that states no MD5, passes.
bool PassesApeDigest(LBufferedFileReader& file, uint64_t start)
{
    constexpr uint16_t kFirstVersionWithDescriptor = 3980;
    constexpr size_t kDescriptorBytes = 52;
    const LByteBuffer descriptor = file.ReadBytesAt(start, kDescriptorBytes);
    ByteReader reader(descriptor);
    if (reader.Text(4) != "MAC " || reader.U16Le() < kFirstVersionWithDescriptor)
        return true;
    reader.Skip(2);
    const uint64_t descriptorBytes = reader.U32Le();
    const uint64_t headerBytes = reader.U32Le();
    const uint64_t seekTableBytes = reader.U32Le();
    const uint64_t wavHeaderBytes = reader.U32Le();
    const uint64_t frameBytes = reader.U32Le() + (uint64_t(reader.U32Le()) << 32);
    const uint64_t terminatingBytes = reader.U32Le();
    const ByteSpan stated = reader.Bytes(16);
    if (!reader.Ok() || std::ranges::all_of(stated, [](uint8_t byte) { return byte == 0; }))
        return true;

    Md5 md5;
    if (!md5.IsValid())
        return true;
    const uint64_t headerStart = start + descriptorBytes;
    const uint64_t dataStart = headerStart + headerBytes + seekTableBytes;
    const uint64_t dataEnd = dataStart + wavHeaderBytes + frameBytes + terminatingBytes;
    if (dataEnd > file.Size())
        return false;
    const auto add = [&](uint64_t from, uint64_t to) {
        constexpr uint64_t kBlockBytes = 1 << 20;
        for (uint64_t at = from; at < to; at += kBlockBytes)
            md5.Add(file.ReadBytesAt(at, std::min(kBlockBytes, to - at)));
    };
    add(dataStart, dataEnd);
    add(headerStart, dataStart);
    return std::ranges::equal(md5.Finish(), stated);
}

// The blocks of each frame of an APE file, and of its last, which holds no more than the others. Its insane level
// makes the largest frames; a header of a version before 3.98 states only the blocks of the last, and those of each
// follow from its version.
bool StatesApeFramesOfItsFormat(LBufferedFileReader& file, uint64_t start)
{
    constexpr uint32_t kMostBlocksPerFrame = 73'728 * 16;
    constexpr uint16_t kFirstVersionWithDescriptor = 3980;
    constexpr size_t kOldHeaderBytes = 32;
    const LByteBuffer header = file.ReadBytesAt(start, kOldHeaderBytes);
    ByteReader reader(header);
    if (reader.Text(4) != "MAC ")
        return true;
    const uint16_t version = reader.U16Le();
    uint32_t perFrame = 0, last = 0;
    if (version >= kFirstVersionWithDescriptor) {
        reader.Skip(2);
        const LByteBuffer fields = file.ReadBytesAt(start + reader.U32Le() + 4, 8);
        ByteReader frames(fields);
        perFrame = frames.U32Le();
        last = frames.U32Le();
        if (!frames.Ok())
            return true;
    } else {
        const uint16_t compression = reader.U16Le();
        reader.Skip(2 + 2 + 4 + 4 + 4 + 4); // flags, channels, rate, the bytes of the WAVE header and its end, frames
        last = reader.U32Le();
        perFrame = version >= 3950                                               ? 73'728 * 4
                   : version >= 3900 || (version >= 3800 && compression == 4000) ? 73'728
                                                                                 : 9'216;
    }
    return !reader.Ok() || (perFrame <= kMostBlocksPerFrame && last <= perFrame);
}

int ChooseStream(AVFormatContext& input, int wanted)
{
    const int index = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, wanted, -1, nullptr, 0);
    return index >= 0 ? index : av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

} // namespace

std::optional<FFmpegPacketDecoder> FFmpegPacketDecoder::Open(const std::string& path, int streamIndex,
                                                             bool evenIfGuessed)
{
    InputFormatPtr input = OpenLocalInputAfterId3Tags(path);
    if (!input || (input->probe_score <= kGuessedProbeScore && !evenIfGuessed))
        return std::nullopt;
    const int index = ChooseStream(*input, streamIndex);
    if (index < 0)
        return std::nullopt;
    for (AVStream* stream : std::span(input->streams, input->nb_streams))
        stream->discard = stream->index == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVStream& stream = *input->streams[index];
    CodecContext codec = CodecContext::Decoder(stream);
    // Whatever a lossless format carries to check itself by, its decoder checks only where it is asked to.
    if (codec && IsLosslessCodec(stream.codecpar->codec_id))
        codec->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
    if (!codec.OpenUncounted() || stream.codecpar->sample_rate <= 0 || stream.codecpar->ch_layout.nb_channels <= 0)
        return std::nullopt;
    return FFmpegPacketDecoder(path, std::move(input), stream, std::move(codec));
}

FFmpegPacketDecoder::FFmpegPacketDecoder(std::string path, InputFormatPtr input, const AVStream& stream,
                                         CodecContext codec)
    : m_path(std::move(path)), m_file(m_path), m_input(std::move(input)), m_stream(&stream), m_codec(std::move(codec)),
      m_sampleRate(stream.codecpar->sample_rate), m_channels(stream.codecpar->ch_layout.nb_channels)
{
    if (!IsFrameStream())
        return;
    // The frames begin after the tags in front, and after an MP3 file's Info frame, which is no frame of sound.
    const uint64_t start = SkipId3v2Tags(m_file);
    m_packetEnd = int64_t(start);
    if (std::string_view(m_input->iformat->name) == "mp3") {
        const LByteBuffer first = m_file.ReadBytesAt(start, kMp3InfoFrameBytes);
        m_mp3Length = ReadMp3StatedLength(first);
        m_packetEnd += int64_t(Mp3InfoFrameBytes(first));
    }
}

bool FFmpegPacketDecoder::DeliversFloats() const
{
    const std::optional<PcmFormat> format = ToPcmFormat(m_codec->sample_fmt);
    return m_converter || !format || format == PcmFormat::Float32Le || format == PcmFormat::Float64Le;
}

bool FFmpegPacketDecoder::HasChangedFormat() const
{
    return !m_converter && m_packetsInOtherFormat >= kPacketsOfFormatChange;
}

void FFmpegPacketDecoder::ConvertTo(int sampleRate, int channels)
{
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_converter.emplace(sampleRate, channels);
}

bool FFmpegPacketDecoder::CanDeliver(int sampleRate, int channels) const
{
    return sampleRate == m_sampleRate && (channels == m_channels || channels == 1);
}

bool FFmpegPacketDecoder::NextPacket()
{
    if (m_ended)
        return false;
    do {
        av_packet_unref(m_packet.get());
        m_ended = ReadInputPacket(*m_input, *m_packet) < 0;
    } while (!m_ended && (m_packet->stream_index != m_stream->index || m_packet->size == 0 || IsTag()));

    m_readError = m_ended && m_input->pb && m_input->pb->error < 0 && m_input->pb->error != AVERROR_EOF;
    if (!m_ended) {
        CountSkippedBytes();
        m_lastPacketAt = std::max(m_lastPacketAt, m_packet->pos);
    } else
        CountZerosAtTheEnd();
    if (m_firstTime == AV_NOPTS_VALUE)
        m_firstTime = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
    // The stream's parser knows the format of the packets that are not decoded.
    const AVCodecParameters& parsed = *m_stream->codecpar;
    const bool fits = CanDeliver(parsed.sample_rate, parsed.ch_layout.nb_channels) &&
                      CanDeliver(m_codec->sample_rate, m_codec->ch_layout.nb_channels);
    m_packetsInOtherFormat = fits ? 0 : m_packetsInOtherFormat + 1;
    m_changedChannels = m_changedChannels || parsed.ch_layout.nb_channels != m_channels;

    m_predictedFrames = 0;
    if (!m_ended && CanPredictFrames())
        Predict();
    ++m_packetsRead;
    return true;
}

// In a stream of frames that follow one another, such as an MP3 file, the demultiplexer passes over what it cannot
// take for a frame. Containers leave room between their packets, and a tag may stand between two joined files.
void FFmpegPacketDecoder::CountSkippedBytes()
{
    if (m_packet->pos < 0 || m_packetEnd < 0)
        return;
    const int64_t start = LocatePacket();
    if (start > m_packetEnd && (m_packetsRead > 0 || start - m_packetEnd >= kLeastStrayBytes) &&
        !StartsWithTag(m_file.ReadBytesAt(uint64_t(m_packetEnd), kTagMarkBytes)))
        m_skippedBytes += start - m_packetEnd;
    m_packetEnd = start + m_packet->size;
}

// The parser of a stream of frames hands on what follows the last frame as one more packet, and a tag that a tagger
// appended to the file is no frame of sound.
bool FFmpegPacketDecoder::IsTag() const
{
    return IsFrameStream() && StartsWithTag({m_packet->data, std::min(size_t(m_packet->size), kTagMarkBytes)});
}

// After the last frame of a stream of frames, zeros that run to the end of the file are what a download that broke
// off leaves, or a disk that failed: frames were lost there.
void FFmpegPacketDecoder::CountZerosAtTheEnd()
{
    const uint64_t end = m_file.Size();
    if (m_packetEnd < 0 || end <= uint64_t(m_packetEnd))
        return;
    const auto zerosFrom = uint64_t(StartOfZerosAtTheEnd(m_file, m_packetEnd));
    if (end - zerosFrom >= uint64_t(kLeastStrayBytes))
        m_skippedBytes += int64_t(end - zerosFrom);
}

// A parser may count the positions of its packets on as if it had passed over nothing, so the packet is looked for in
// the file: where the one before ended, and failing that, further on. Where it is not found, the position stands.
int64_t FFmpegPacketDecoder::LocatePacket()
{
    if (!m_locating)
        return m_packet->pos;
    const ByteSpan mark(m_packet->data, std::min(size_t(m_packet->size), kPacketMarkBytes));
    std::array<uint8_t, kPacketMarkBytes> there{};
    const MutableByteSpan found(there.data(), mark.size());
    m_file.Seek(uint64_t(m_packetEnd));
    if (m_file.Read(found) == mark.size() && std::ranges::equal(found, mark))
        return m_packetEnd;

    // Each stretch of damage is searched once; a packet that is nowhere is not looked for again.
    constexpr uint64_t kSearchedBytes = 1 << 16;
    for (uint64_t at = uint64_t(m_packetEnd);; at += kSearchedBytes) {
        const LByteBuffer bytes = m_file.ReadBytesAt(at, kSearchedBytes + mark.size() - 1);
        if (const auto match = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end());
            !mark.empty() && match != bytes.end())
            return int64_t(at) + (match - bytes.begin());
        if (bytes.size() < kSearchedBytes + mark.size() - 1)
            break;
    }
    m_locating = false;
    return m_packet->pos;
}

bool FFmpegPacketDecoder::CanPredictFrames() const
{
    if (m_converter) // resampling makes the counts differ
        return false;
    const AVCodecID codec = m_stream->codecpar->codec_id;
    return codec == AV_CODEC_ID_MP3 || codec == AV_CODEC_ID_MP2 || codec == AV_CODEC_ID_AAC ||
           codec == AV_CODEC_ID_AC3 || codec == AV_CODEC_ID_GSM || av_get_exact_bits_per_sample(codec) > 0;
}

bool FFmpegPacketDecoder::IsOversized() const
{
    return m_predictedFrames > 0 && m_packet->size > m_predictedFrames * m_channels * 2 && !IsLossless();
}

// Takes away what libavcodec will: the encoder's delay at the start and its padding at the end.
void FFmpegPacketDecoder::Predict()
{
    size_t size = 0;
    const uint8_t* data = av_packet_get_side_data(m_packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
    int64_t padding = 0;
    if (data) {
        ByteReader trim({data, size});
        m_framesToSkip = trim.U32Le();
        padding = trim.U32Le();
    }

    const int64_t coded = av_get_audio_frame_duration2(m_stream->codecpar, m_packet->size);
    const int64_t skipped = std::min(m_framesToSkip, coded);
    m_framesToSkip -= skipped;
    m_predictedFrames = (m_packet->flags & AV_PKT_FLAG_DISCARD) ? 0 : coded - skipped;
    if (padding <= m_predictedFrames)
        m_predictedFrames -= padding;

    // MP4 marks the padding by a short last packet instead, which libavcodec does not act on.
    const bool timedInFrames = av_cmp_q(m_stream->time_base, {1, m_sampleRate}) == 0;
    m_trailingPadding = 0;
    if (timedInFrames && m_packet->duration > 0)
        m_trailingPadding = std::max<int64_t>(0, m_predictedFrames - m_packet->duration);
}

void FFmpegPacketDecoder::DecodePacket(std::vector<float>& samples)
{
    samples.clear();
    const int sent = avcodec_send_packet(m_codec.Get(), m_ended ? nullptr : m_packet.get());
    m_decodeError = sent < 0 && sent != AVERROR_EOF;
    if (sent < 0) {
        if (m_decodeError)
            m_codec.PassOnShortage();
        return;
    }
    int received = 0;
    while ((received = avcodec_receive_frame(m_codec.Get(), m_frame.get())) >= 0)
        AppendFrame(samples);
    m_decodeError = received != AVERROR(EAGAIN) && received != AVERROR_EOF;
    if (m_decodeError)
        m_codec.PassOnShortage();
}

void FFmpegPacketDecoder::ForgetHistory()
{
    avcodec_flush_buffers(m_codec.Get());
}

bool FFmpegPacketDecoder::IsLossless() const
{
    return IsLosslessCodec(m_stream->codecpar->codec_id);
}

bool FFmpegPacketDecoder::StatesExactEnd() const
{
    if (m_converter) // the count is of the frames before they were resampled
        return false;
    const AVCodecID codec = m_stream->codecpar->codec_id;
    // FLAC's STREAMINFO counts the samples in every container that carries it, and so do the headers of TTA and APE.
    if (StatedFlacFrames(*m_stream->codecpar, m_sampleRate) || codec == AV_CODEC_ID_TTA || codec == AV_CODEC_ID_APE)
        return true;
    if (OggStatedEnd())
        return true;
    const bool isPcm = codec >= AV_CODEC_ID_FIRST_AUDIO && codec < AV_CODEC_ID_ADPCM_IMA_QT;
    return isPcm && std::string_view(m_input->iformat->name) == "aiff";
}

bool FFmpegPacketDecoder::PassesFileDigest()
{
    if (const OggPages* pages = LosslessOggPages())
        return !pages->damaged;
    if (std::string_view(m_input->iformat->name) != "ape")
        return true;
    return PassesApeDigest(m_file, SkipId3v2Tags(m_file));
}

bool FFmpegPacketDecoder::StatesFramesOfItsFormat()
{
    if (std::string_view(m_input->iformat->name) != "ape")
        return true;
    return StatesApeFramesOfItsFormat(m_file, SkipId3v2Tags(m_file));
}

bool FFmpegPacketDecoder::IsContainerCut()
{
    const std::string_view container = m_input->iformat->name;
    if (container.starts_with("matroska"))
        return IsMatroskaUnfinished(m_file);
    if (const OggPages* pages = LosslessOggPages())
        return pages->cut;
    if (IsSoundFileCut(m_file, container))
        return true;
    if (container == "avi")
        return AreRiffChunksUnfinished(m_file, m_lastPacketAt);
    return container.starts_with("mov") && AreBoxesUnfinished(m_file);
}

// The demultiplexer passes over a page that fails its CRC or that was cut, and a lossless stream in Ogg need not
// state its total elsewhere, as ffmpeg writes FLAC there: so its pages are checked by us.
const OggPages* FFmpegPacketDecoder::LosslessOggPages() const
{
    if (std::string_view(m_input->iformat->name) != "ogg" || !IsLossless())
        return nullptr;
    if (!m_oggPages) {
        LBufferedFileReader file(m_path);
        m_oggPages = ReadOggPages(file, SkipId3v2Tags(file));
    }
    return &*m_oggPages;
}

// An Ogg stream ends with the granule position of its last page, which counts samples where the stream is timed in
// them, as FLAC is.
std::optional<int64_t> FFmpegPacketDecoder::OggStatedEnd() const
{
    const OggPages* pages = LosslessOggPages();
    if (!pages || !pages->lastGranule || av_cmp_q(m_stream->time_base, {1, m_sampleRate}) != 0)
        return std::nullopt;
    return *pages->lastGranule - (m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0);
}

bool FFmpegPacketDecoder::IsFrameStream() const
{
    return std::ranges::find(kFrameStreams, m_input->iformat->name) != std::end(kFrameStreams);
}

std::optional<int64_t> FFmpegPacketDecoder::PacketTime() const
{
    const int64_t time = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
    const int64_t start = m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : m_firstTime;
    if (time == AV_NOPTS_VALUE || start == AV_NOPTS_VALUE)
        return std::nullopt;
    return av_rescale_q(time - start, m_stream->time_base, {1, m_sampleRate});
}

int64_t FFmpegPacketDecoder::PacketDuration() const
{
    return m_packet->duration > 0 ? av_rescale_q(m_packet->duration, m_stream->time_base, {1, m_sampleRate}) : 0;
}

std::optional<int64_t> FFmpegPacketDecoder::StatedEnd() const
{
    if (const std::optional<int64_t> frames = StatedFlacFrames(*m_stream->codecpar, m_sampleRate))
        return frames;
    if (const std::optional<int64_t> end = OggStatedEnd())
        return end;
    // A stream of frames states no length of its own, unless an MP3 file's first frame counts those after it.
    if (IsFrameStream()) {
        if (!m_mp3Length || m_mp3Length->sampleRate <= 0)
            return std::nullopt;
        return av_rescale(m_mp3Length->frames, m_sampleRate, m_mp3Length->sampleRate);
    }
    if (m_input->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return std::nullopt;
    if (m_stream->duration > 0)
        return av_rescale_q(m_stream->duration, m_stream->time_base, {1, m_sampleRate});
    // Matroska states the length of each stream in a tag.
    int64_t microseconds = 0;
    if (const AVDictionaryEntry* tag = av_dict_get(m_stream->metadata, "DURATION", nullptr, 0);
        tag && av_parse_time(&microseconds, tag->value, 1) == 0 && microseconds > 0)
        return av_rescale_q(microseconds, AV_TIME_BASE_Q, {1, m_sampleRate});
    if (m_input->nb_streams != 1 || m_input->duration <= 0)
        return std::nullopt;
    return av_rescale_q(m_input->duration, AV_TIME_BASE_Q, {1, m_sampleRate});
}

void FFmpegPacketDecoder::AppendFrame(std::vector<float>& samples)
{
    if (m_converter) {
        const std::vector<float> converted = m_converter->Convert(*m_frame);
        samples.insert(samples.end(), converted.begin(), converted.end());
        return;
    }
    const std::optional<PcmFormat> format = ToPcmFormat(m_frame->format);
    const size_t channels = m_frame->ch_layout.nb_channels;
    const size_t frames = m_frame->nb_samples;
    if (!format || channels == 0)
        return;

    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(m_frame->format));
    const size_t planes = planar ? channels : 1;
    const size_t planeSamples = frames * channels / planes;
    m_plane.resize(frames * channels);
    for (size_t plane = 0; plane < planes; ++plane)
        PcmToFloatSamples(*format, m_plane.data() + plane * planeSamples, m_frame->extended_data[plane], planeSamples);

    // A stretch of mono goes to every channel.
    const size_t start = samples.size();
    samples.resize(start + frames * m_channels);
    for (int channel = 0; channel < m_channels; ++channel) {
        const float* in = m_plane.data() + channel % channels * (planar ? frames : 1);
        const size_t stride = planar ? 1 : channels;
        for (size_t frame = 0; frame < frames; ++frame)
            samples[start + frame * m_channels + channel] = in[frame * stride];
    }
}

} // namespace tolvane
