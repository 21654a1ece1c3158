/*
 * Reads every packet of a video stream once and builds from them a list of entries and a duration,
 * without decoding pictures. IndexVideoFile opens the file, passes each packet to IndexBuilder and
 * watches for a cancel between packets. The builder writes straight into the caller's index and
 * keeps two running values, the latest decoding time and the latest end, from which the trailing
 * frames and the duration are worked out after the last packet. A cancel in mid-read leaves the
 * entries gathered so far in the index.
 */
#include "video/input/video_index.h"

#include "base/text.h"
#include "video/input/open_media.h"
#include "video/input/reader/media_input.h"
#include "video/input/reader/stream_info.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr size_t kStatusPathCharacters = 50;
constexpr int kPacketsBetweenReports = 256;

class IndexBuilder {
public:
    IndexBuilder(const AVStream& stream, std::vector<VideoIndex::Entry>& entries)
        : m_entries(entries), m_isMpeg12(stream.codecpar->codec_id == AV_CODEC_ID_MPEG1VIDEO ||
                                         stream.codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO)
    {}

    void Add(const AVPacket& packet)
    {
        const bool isKeyFrame = packet.flags & AV_PKT_FLAG_KEY;
        const bool hasDts = packet.dts != AV_NOPTS_VALUE;
        // A decoding time that does not rise is dropped: of packets at 0, 40, 40 and 80, the
        // second 40 adds nothing.
        if ((m_entries.empty() && !isKeyFrame) || (hasDts && packet.dts <= m_lastDecoding))
            return;

        const int64_t time = hasDts ? packet.dts : packet.pts != AV_NOPTS_VALUE ? packet.pts : m_end;
        // AV_NOPTS_VALUE is the lowest 64-bit number, so a packet without a decoding time leaves
        // the maximum as it is. This and the end are updated before the MPEG check, so that a
        // picture left out there still counts towards the duration.
        m_lastDecoding = std::max(m_lastDecoding, packet.dts);
        // Decoded at 80, shown at 120 and lasting 40, a packet moves the end to 160. The addition
        // saturates, so extreme times cannot overflow.
        m_end = std::max(m_end, av_sat_add64(std::max(time, packet.pts), packet.duration));

        // Such a picture starts in the middle of a program stream packet, where no reader can enter.
        if (m_isMpeg12 && packet.pos < 0)
            return;
        m_entries.push_back({time, packet.pts, packet.pos, isKeyFrame});
    }

    void AddTrailingFrames()
    {
        // Without decoding times, the entries already carry their presentation times where they
        // have them.
        if (m_lastDecoding == AV_NOPTS_VALUE)
            return;
        // Collected apart because appending to the entries while walking them would invalidate the
        // loop. If decoding ends at 80 and an entry is shown at 120, a second entry {120, 120}
        // follows.
        std::vector<int64_t> times;
        for (const VideoIndex::Entry& entry : m_entries)
            if (entry.presentationTime > m_lastDecoding)
                times.push_back(entry.presentationTime);
        std::sort(times.begin(), times.end());
        for (const int64_t time : times)
            m_entries.push_back({time, time});
    }

    // In the stream's time base.
    int64_t GetDuration(const MediaInput& input) const
    {
        if (m_isMpeg12 && m_lastDecoding > 0)
            return m_lastDecoding;
        // An unset duration is negative and falls through to the measured end, as does any
        // declared one once the time line has jumped.
        const int64_t declared = input.GetStream().duration;
        return declared > 0 && !input.GetTimeLine().HasJumped() ? declared : m_end;
    }

private:
    std::vector<VideoIndex::Entry>& m_entries;
    bool m_isMpeg12;
    int64_t m_lastDecoding = AV_NOPTS_VALUE;
    int64_t m_end = 0;
};

// Nothing when the video cannot be decoded.
std::optional<int64_t> GetDeclaredLength(const std::string& path)
{
    const LVideoSource video = OpenVideoSourceFromComponent(path);
    return video.IsValid() ? std::optional(std::max<int64_t>(video.GetLength(), 1)) : std::nullopt;
}

// By the time read, or else by the bytes: the times of a damaged file may stand still.
double GetProgress(const MediaInput& input, int64_t lengthMs)
{
    // The length is at least 1, as GetDeclaredLength sees to, so this never divides by zero.
    const double byTime = double(input.GetTimeLine().GetLatestEndUs()) / 1000 / double(lengthMs);
    AVIOContext* io = input.GetFile().pb;
    const int64_t size = io ? avio_size(io) : 0;
    const double byBytes = size > 0 ? double(avio_tell(io)) / double(size) : 0;
    return std::clamp(std::max(byTime, byBytes), 0.0, 1.0);
}

} // namespace

TaskResult IndexVideoFile(LTaskContext& task, const std::string& path, VideoIndex& index)
{
    task.StopIndeterminateProgress();
    task.SetStatusText(ShortenWithEllipsis(path, kStatusPathCharacters), 1);
    index.Clear();

    const FFmpegTaskScope scope(task); // a read that finds no packet for long sees the cancel too
    const std::optional<int64_t> lengthMs = GetDeclaredLength(path);
    const std::unique_ptr<MediaInput> input = lengthMs ? MediaInput::Open(path) : nullptr;
    const int stream = input ? FindBestVideoStream(input->GetFile()) : -1;
    // Tested before the failure below, so that an opening broken off by a cancel is not reported
    // as a failed file.
    if (task.IsCancelled()) // which also stops the reading
        return TaskResult::Cancelled;
    if (stream < 0)
        return TaskResult::Failed;
    input->SelectStream(stream);

    IndexBuilder builder(input->GetStream(), index.entries);
    const PacketPtr packet = MakePacket();
    for (int64_t count = 0; input->ReadPacket(*packet); ++count) {
        if (count % kPacketsBetweenReports == 0) {
            if (task.IsCancelled())
                return TaskResult::Cancelled;
            task.SetProgress(GetProgress(*input, *lengthMs));
        }
        builder.Add(*packet);
    }
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    if (index.entries.empty())
        return TaskResult::Failed;

    builder.AddTrailingFrames();
    // From ticks to milliseconds: 180,000 ticks of 1/90,000 s give 2000.
    index.durationMs = av_rescale_q(builder.GetDuration(*input), input->GetStream().time_base, {1, 1000});
    return TaskResult::Done;
}

} // namespace tolvane
