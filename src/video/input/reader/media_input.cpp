#include "video/input/reader/media_input.h"

#include "audio/tags/id3_reader.h"
#include "base/file.h"
#include "video/input/reader/stream_info.h"
#include "video/input/swf_parser.h"

#include <thread>

namespace tolvane {
namespace {

// FFmpeg does not read the duration of a Flash movie from its header.
bool FixUpSwf(AVFormatContext& file, const std::string& path)
{
    const std::optional<LByteBuffer> bytes = ReadWholeFile(path);
    const std::optional<SwfMovie> movie = bytes ? ParseSwf(*bytes) : std::nullopt;
    const int video = FindBestVideoStream(file);
    if (!movie || video < 0)
        return false;
    file.duration = movie->GetDurationUs();
    file.streams[video]->duration = FromMicroseconds(file.duration, file.streams[video]->time_base);
    return true;
}

InputFormatPtr OpenFile(const std::string& path, bool ignoreEditLists)
{
    InputFormatPtr file = ignoreEditLists ? OpenLocalInput(path, nullptr, 0, true) : OpenLocalInputAfterId3Tags(path);
    if (file && IsContainer(*file, "swf") && !FixUpSwf(*file, path))
        return nullptr;
    return file;
}

bool IsSoundOrVideo(const AVStream& stream)
{
    return stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO || stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

} // namespace

std::unique_ptr<MediaInput> MediaInput::Open(const std::string& path, bool ignoreEditLists)
{
    InputFormatPtr file = OpenFile(path, ignoreEditLists);
    return file ? std::make_unique<MediaInput>(path, std::move(file), ignoreEditLists) : nullptr;
}

MediaInput::MediaInput(std::string path, InputFormatPtr file, bool ignoreEditLists)
    : m_path(std::move(path)), m_file(std::move(file)), m_ignoreEditLists(ignoreEditLists), m_timeLine(*m_file)
{}

void MediaInput::SelectStream(int index)
{
    m_streamIndex = index;

    // Where the clock may jump, every input watches the same streams, so that all close the jumps alike. The video
    // also watches the sound, which tells how long its last picture stays.
    const bool watchAll = m_file->iformat->flags & AVFMT_TS_DISCONT;
    const int sound = GetStream().codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? FindAudioStream(*m_file, -1) : -1;
    for (AVStream* stream : std::span(m_file->streams, m_file->nb_streams)) {
        const bool wanted = stream->index == index || stream->index == sound || (watchAll && IsSoundOrVideo(*stream));
        stream->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

bool MediaInput::ReadPacket(AVPacket& packet)
{
    constexpr int kMostRetries = 100;
    constexpr std::chrono::milliseconds kRetryPause(10);

    av_packet_unref(&packet);
    if (m_pending->size > 0) {
        av_packet_move_ref(&packet, m_pending.get());
        return true;
    }
    for (int retries = 0;; av_packet_unref(&packet)) {
        const int result = ReadInputPacket(*m_file, packet);
        if (result == AVERROR(EAGAIN) && ++retries < kMostRetries) {
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        if (result < 0)
            return false;
        const AVStream& stream = *m_file->streams[packet.stream_index];
        if (stream.discard != AVDISCARD_ALL && IsSoundOrVideo(stream))
            m_timeLine.Place(packet, stream);
        if (packet.stream_index == m_streamIndex && packet.size > 0)
            return true;
    }
}

bool MediaInput::FeedDecoder(AVCodecContext& decoder, AVPacket& packet, bool codedFrames, DamagedStretches& damage,
                             const std::function<int64_t(const AVPacket&)>& placeOf, int64_t goodEnd)
{
    if (!ReadPacket(packet)) {
        avcodec_send_packet(&decoder, nullptr);
        return false;
    }
    if ((codedFrames && IsBlankPacket({packet.data, size_t(packet.size)})) ||
        IsRefusal(avcodec_send_packet(&decoder, &packet)))
        damage.PacketDamaged(placeOf(packet), goodEnd);
    else
        damage.PacketTaken();
    return true;
}

// A file without an index, such as a transport stream, is entered at any frame. So this backs off, ever further,
// until a key frame turns up in time.
bool MediaInput::SeekBefore(int64_t timeUs)
{
    if (IsContainer(*m_file, "swf"))
        return false;
    for (int64_t marginUs = 0; marginUs < timeUs; marginUs = std::max(2 * marginUs, kSecondUs))
        if (TrySeek(timeUs - marginUs, timeUs))
            return true;
    return Rewind();
}

bool MediaInput::TrySeek(int64_t positionUs, int64_t latestUs)
{
    // Matroska indexes only the video.
    const int video = IsContainer(*m_file, "matroska") ? FindMovingPictureStream(*m_file) : -1;
    const AVStream& guide = video >= 0 ? *m_file->streams[video] : GetStream();
    const int64_t position = FromMicroseconds(m_timeLine.ToFileTimeUs(positionUs), guide.time_base);
    if (av_seek_frame(m_file.get(), guide.index, position, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    m_timeLine.Restart();
    av_packet_unref(m_pending.get());

    for (const PacketPtr packet = MakePacket(); ReadPacket(*packet);) {
        const std::optional<int64_t> timeUs = GetShowingTimeUs(*packet, GetStream());
        if (timeUs && *timeUs > latestUs)
            return false;
        if (timeUs && (packet->flags & AV_PKT_FLAG_KEY)) {
            av_packet_move_ref(m_pending.get(), packet.get());
            return true;
        }
    }
    return false;
}

// Only opening it again brings every kind of file back to its very first packet.
bool MediaInput::Rewind()
{
    InputFormatPtr file = OpenFile(m_path, m_ignoreEditLists);
    if (!file || m_streamIndex >= int(file->nb_streams))
        return false;
    m_file = std::move(file);
    m_timeLine.Restart();
    av_packet_unref(m_pending.get());
    SelectStream(m_streamIndex);
    return true;
}

bool MediaInput::IsReachedByReading(int64_t fromUs, int64_t toUs) const
{
    if (toUs < fromUs || IsContainer(*m_file, "swf"))
        return false;
    if (toUs - fromUs <= kSecondUs / 2)
        return true;

    AVStream& stream = GetStream();
    const auto keyFrameAfter = [&](int64_t timeUs) {
        const int64_t time = FromMicroseconds(m_timeLine.ToFileTimeUs(timeUs), stream.time_base);
        return av_index_search_timestamp(&stream, time, 0);
    };
    const int next = keyFrameAfter(toUs);
    return next >= 0 && next == keyFrameAfter(fromUs);
}

} // namespace tolvane
