/*
 * Answers questions about a file's streams and packets from fields that FFmpeg has already filled
 * in, and keeps no state of its own. Times are brought from each stream's ticks to microseconds by
 * ToMicroseconds, and the functions that give milliseconds build on that. Where FFmpeg leaves a
 * value unset, the functions fall back on another source or answer with -1, false or nothing, so
 * callers need not know FFmpeg's own markers.
 */
#include "video/input/reader/stream_info.h"

#include "video/input/video_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavutil/display.h>
}

namespace tolvane {
namespace {

// FFmpeg leaves an unknown rational at zero, so both parts are tested before a caller divides by
// it or inverts it.
bool IsSet(AVRational value)
{
    return value.num > 0 && value.den > 0;
}

bool HasOwnDuration(const AVStream& stream)
{
    return stream.duration > 0 && IsSet(stream.time_base);
}

// "01:02:03.456000000", as Matroska writers tag each track.
std::optional<int64_t> ParseTaggedDuration(const char* text)
{
    unsigned hours = 0, minutes = 0;
    double seconds = 0;
    if (!text || std::sscanf(text, "%u:%u:%lf", &hours, &minutes, &seconds) != 3 || minutes >= 60 || seconds < 0 ||
        seconds >= 60)
        return std::nullopt;
    // Hours are widened before they are multiplied. "01:02:03.456" gives 3720 s from hours and
    // minutes and 3,456,000 µs from the seconds, together 3,723,456,000.
    return (int64_t(hours) * 3600 + minutes * 60) * kSecondUs + std::llround(seconds * kSecondUs);
}

std::optional<int64_t> GetOwnStatedEndUs(const AVFormatContext& file, const AVStream& stream)
{
    // The file's start time is already in microseconds, unlike the stream's, which counts in ticks
    // of its own time base.
    const int64_t origin = file.start_time != AV_NOPTS_VALUE ? file.start_time : 0;
    if (HasOwnDuration(stream)) {
        const int64_t startUs =
            stream.start_time != AV_NOPTS_VALUE ? ToMicroseconds(stream.start_time, stream.time_base) : origin;
        // In a file that starts at 1 s, a stream that starts at 1.5 s and lasts 10 s ends at 10.5
        // s. A start before the file's own counts as no delay.
        return std::max<int64_t>(startUs - origin, 0) + ToMicroseconds(stream.duration, stream.time_base);
    }
    // The tagged value is taken as the end as it stands, with no start added.
    const AVDictionaryEntry* tag = av_dict_get(stream.metadata, "DURATION", nullptr, 0);
    return ParseTaggedDuration(tag ? tag->value : nullptr);
}

} // namespace

int64_t ToMicroseconds(int64_t ticks, AVRational timeBase)
{
    // 2^52 µs is about 142 years. Rounding goes towards minus infinity on both sides of zero: at
    // 1/90000, tick 1 becomes 11 µs and tick -1 becomes -12 µs.
    constexpr int64_t kLimit = int64_t(1) << 52;
    return std::clamp(av_rescale_q_rnd(ticks, timeBase, {1, kSecondUs}, AV_ROUND_DOWN), -kLimit, kLimit);
}

int64_t FromMicroseconds(int64_t microseconds, AVRational timeBase)
{
    // Rounds to the nearest tick, which makes up for the rounding down in ToMicroseconds: at
    // 1/90000, 11 µs is 0.99 ticks and so becomes tick 1 again.
    return av_rescale_q(microseconds, {1, kSecondUs}, timeBase);
}

int64_t ToMillisecondsRoundingUp(int64_t microseconds)
{
    return av_rescale_rnd(microseconds, 1, 1000, AV_ROUND_UP);
}

bool IsContainer(const AVFormatContext& file, std::string_view name)
{
    // A demultiplexer may carry several names in one string, such as "matroska,webm", so a part of
    // it is enough.
    return std::string_view(file.iformat->name).find(name) != std::string_view::npos;
}

int FindBestVideoStream(AVFormatContext& file)
{
    // A failed search gives one of several negative error codes; they all become -1.
    return std::max(av_find_best_stream(&file, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0), -1);
}

int FindMovingPictureStream(AVFormatContext& file)
{
    const int index = FindBestVideoStream(file);
    // Only the choice of FindBestVideoStream is tested. Where that is cover art, no other stream
    // is looked for.
    return index >= 0 && (file.streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) ? -1 : index;
}

int FindAudioStream(AVFormatContext& file, int choice)
{
    // Passing the video stream makes FFmpeg prefer audio of the same programme, which matters in
    // broadcasts that carry several.
    if (choice < 0)
        return std::max(av_find_best_stream(&file, AVMEDIA_TYPE_AUDIO, -1, FindBestVideoStream(file), nullptr, 0), -1);

    std::vector<int> candidates;
    for (const AVStream* stream : std::span(file.streams, file.nb_streams)) {
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        // An id wins over a position: with audio ids 1 and 2, choice 1 gives the track with id 1,
        // not the second track.
        if (stream->id == choice)
            return stream->index;
        candidates.push_back(stream->index);
    }
    if (candidates.empty())
        return -1;
    // Positions count audio streams only, from 0. One beyond the last falls back to the first
    // audio track.
    return size_t(choice) < candidates.size() ? candidates[choice] : candidates.front();
}

double GetStreamFrameRate(const AVFormatContext& file, const AVStream& stream)
{
    // An AVI stream ticks once for each frame.
    if (std::string_view(file.iformat->name) == "avi" && IsSet(stream.time_base))
        return av_q2d(av_inv_q(stream.time_base));
    return IsSet(stream.avg_frame_rate) ? av_q2d(stream.avg_frame_rate) : GetStreamRealFrameRate(stream);
}

// GetShowingTimeUs divides by this rate, so an unset one is replaced by the default.
double GetStreamRealFrameRate(const AVStream& stream)
{
    return IsSet(stream.r_frame_rate) ? av_q2d(stream.r_frame_rate) : kDefaultFrameRate;
}

std::optional<int64_t> GetStreamDurationMs(const AVFormatContext& file, const AVStream& stream)
{
    if (HasOwnDuration(stream))
        return ToMillisecondsRoundingUp(ToMicroseconds(stream.duration, stream.time_base));
    // The file's duration is in microseconds, hence the plain division, which rounds down where
    // the stream's own duration rounds up.
    return file.duration > 0 ? std::optional(file.duration / 1000) : std::nullopt;
}

std::optional<int64_t> GetStreamEndMs(const AVFormatContext& file, const AVStream& stream)
{
    // The delay can be worked out only if both starts are known; otherwise the stream is taken to
    // start with the file.
    if (!HasOwnDuration(stream) || stream.start_time == AV_NOPTS_VALUE || file.start_time == AV_NOPTS_VALUE)
        return GetStreamDurationMs(file, stream);
    // The sum is made in the stream's ticks, so that rounding up happens once, at the end. With
    // ticks of 1 ms, a file start of 0, a stream start of 500 and a duration of 10,000 give 10,500
    // ms.
    const int64_t origin = FromMicroseconds(file.start_time, stream.time_base);
    const int64_t delay = std::max<int64_t>(av_sat_sub64(stream.start_time, origin), 0);
    return ToMillisecondsRoundingUp(ToMicroseconds(av_sat_add64(delay, stream.duration), stream.time_base));
}

bool EndsPastFile(AVFormatContext& file, const AVStream& stream)
{
    const int count = avformat_index_get_entries_count(&stream);
    const AVIndexEntry* last =
        count > 0 ? avformat_index_get_entry(const_cast<AVStream*>(&stream), count - 1) : nullptr;
    const int64_t size = file.pb ? avio_size(file.pb) : -1;
    // Subtracting from the file size avoids an overflow in position plus size. In a file of 1000
    // bytes, a packet of 200 bytes at 900 lies past the end (900 > 800), while one at 800 just
    // fits. An empty index or an unknown file size gives false.
    return last && size >= 0 && last->pos > size - std::min<int64_t>(last->size, size);
}

std::optional<int64_t> GetStatedDurationUs(const AVFormatContext& file)
{
    if (file.duration_estimation_method != AVFMT_DURATION_FROM_STREAM || file.duration <= 0)
        return std::nullopt;
    return file.duration;
}

std::optional<int64_t> GetStatedEndUs(const AVFormatContext& file, std::initializer_list<int> streams)
{
    if (!GetStatedDurationUs(file))
        return std::nullopt;
    std::optional<int64_t> end;
    for (const int index : streams) {
        if (index < 0)
            continue;
        const std::optional<int64_t> own = GetOwnStatedEndUs(file, *file.streams[index]);
        // One unknown end makes the whole answer unknown, since that stream might be the last to
        // end.
        if (!own)
            return std::nullopt;
        end = std::max(end.value_or(0), *own);
    }
    return end;
}

bool EndsBeforeStatedEnd(std::optional<int64_t> statedUs, int64_t endUs)
{
    constexpr int64_t kShareOfDuration = 50; // 2 %
    // The two margins meet at 50 s. For 20 s stated, the margin is 1 s and an end before 19 s
    // counts; for 100 s it is 2 s, and the limit is 98 s.
    return statedUs && *statedUs > 0 && endUs < *statedUs - std::max(kSecondUs, *statedUs / kShareOfDuration);
}

int GetStreamRotation(const AVStream& stream)
{
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double anticlockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // FFmpeg gives anticlockwise degrees from -180 to 180, or NaN for a matrix that cannot be
    // inverted, which must not reach lround. 90 becomes 270, -90 becomes 450 % 360 = 90, and 0
    // stays 0.
    return std::isfinite(anticlockwise) ? int(360 - std::lround(anticlockwise)) % 360 : 0;
}

bool HasCodedFrames(const AVCodecParameters& parameters)
{
    const AVCodecDescriptor* codec = avcodec_descriptor_get(parameters.codec_id);
    // The ADPCM codecs are numbered from the first to the first of the next family.
    const bool isAdpcm = parameters.codec_id >= AV_CODEC_ID_ADPCM_IMA_QT && parameters.codec_id < AV_CODEC_ID_AMR_NB;
    // A codec id without a descriptor gives false, as does any codec with the lossless property,
    // even one that does write headers.
    return codec && (codec->props & AV_CODEC_PROP_LOSSLESS) == 0 && !isAdpcm;
}

bool MayCodeSilenceAsZeros(const AVCodecParameters& parameters, size_t size)
{
    if (parameters.codec_id != AV_CODEC_ID_VORBIS)
        return false;
    // Vorbis I 4.3.1 and 7.2.4: the packet type, the mode (of at most 64), the two window flags of a long block, and
    // for each channel the flag of a floor that is unused. Nothing follows where every channel is unused.
    constexpr int kMostHeaderBits = 1 + 6 + 2;
    const int channels = std::max(parameters.ch_layout.nb_channels, 1);
    // Adding 7 rounds the bits up to whole bytes: stereo needs 9 + 2 = 11 bits, so 2 bytes; eight
    // channels need 17 bits, so 3.
    return size > 0 && size <= size_t(kMostHeaderBits + channels + 7) / 8;
}

std::optional<int64_t> GetShowingTimeUs(const AVPacket& packet, const AVStream& stream)
{
    if (packet.pts != AV_NOPTS_VALUE)
        return ToMicroseconds(packet.pts, stream.time_base);
    if (packet.dts == AV_NOPTS_VALUE)
        return std::nullopt;
    // The delay is a number of frames: 2 frames at 25 per second add 80,000 µs to the decoding
    // time.
    const double delay = stream.codecpar->video_delay / GetStreamRealFrameRate(stream);
    return ToMicroseconds(packet.dts, stream.time_base) + int64_t(delay * kSecondUs);
}

std::optional<int64_t> GetPacketPosition(const AVFrame& frame)
{
    return frame.pkt_pos >= 0 ? std::optional(frame.pkt_pos) : std::nullopt;
}

bool IsRefusal(const CodecContext& decoder, int result)
{
    const bool refused = result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF;
    if (refused)
        decoder.PassOnShortage();
    return refused;
}

} // namespace tolvane
