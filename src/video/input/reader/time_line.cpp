/*
 * Shifts the time stamps of packets by an offset kept for each track, so that times count from the
 * file's origin and jumps of its clock are closed. For each packet, Place works out the shifted
 * time, lets IsJump compare it with what has been reached so far, has Rejoin choose a new offset
 * where needed, and writes the result into the packet. The tracks share the newest offset, through
 * which one track's correction reaches the others.
 */
#include "video/input/reader/time_line.h"

#include "video/input/reader/stream_info.h"

#include <cstdlib>

namespace tolvane {
namespace {

constexpr int64_t kJumpUs = 10 * kSecondUs;
constexpr int64_t kStepBackUs = kSecondUs / 2; // anything less is jitter
constexpr int64_t kLongestPauseUs = 600 * kSecondUs;
constexpr int64_t kTrackSkewUs = 2 * kSecondUs; // how far apart tracks may end where two recordings meet
constexpr int64_t kUsualFrameUs = 40'000;

int64_t GetDurationUs(const AVPacket& packet, const AVStream& stream)
{
    // The limit keeps one damaged duration from pushing the track's end far ahead, against which
    // later packets are judged.
    if (packet.duration > 0)
        return std::min(ToMicroseconds(packet.duration, stream.time_base), kJumpUs);
    return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? kUsualFrameUs : 0;
}

} // namespace

TimeLine::TimeLine(const AVFormatContext& file)
    : m_mayJump(file.iformat->flags & AVFMT_TS_DISCONT), m_isMatroska(IsContainer(file, "matroska"))
{
    if (file.duration > 0)
        m_durationUs = ToMicroseconds(file.duration, {1, kSecondUs});
    if (file.start_time != AV_NOPTS_VALUE)
        m_originUs = ToMicroseconds(file.start_time, {1, kSecondUs});
}

void TimeLine::Place(AVPacket& packet, const AVStream& stream)
{
    const bool hasDts = packet.dts != AV_NOPTS_VALUE;
    if (!hasDts && packet.pts == AV_NOPTS_VALUE)
        return;
    const int64_t fileTimeUs = ToMicroseconds(hasDts ? packet.dts : packet.pts, stream.time_base);
    // Without a start time in the file, a first packet at 5 s stays at 5 s, while one at 3600 s
    // becomes the origin and moves to 0.
    if (!m_originUs)
        m_originUs = std::abs(fileTimeUs) > kJumpUs ? fileTimeUs : 0;
    if (!m_newestOffsetUs)
        m_newestOffsetUs = -*m_originUs;

    // A known track is left as it is. A new one starts with the newest offset, so it takes part in
    // jumps that others have closed already.
    Track& track = m_tracks.try_emplace(stream.index, Track{*m_newestOffsetUs}).first->second;
    if (IsJump(track, fileTimeUs + track.offsetUs, hasDts && !m_isMatroska))
        Rejoin(track, fileTimeUs);
    track.lastUs = fileTimeUs + track.offsetUs;
    track.endUs = track.lastUs + GetDurationUs(packet, stream);
    m_latestEndUs = std::max(m_latestEndUs.value_or(*track.endUs), *track.endUs);

    const int64_t offset = FromMicroseconds(track.offsetUs, stream.time_base);
    if (hasDts)
        packet.dts = av_sat_add64(packet.dts, offset);
    if (packet.pts != AV_NOPTS_VALUE) {
        packet.pts = av_sat_add64(packet.pts, offset);
        // One damaged time stamp would make all later frames look late.
        if (IsTooFarAhead(ToMicroseconds(packet.pts, stream.time_base), track.lastUs))
            packet.pts = AV_NOPTS_VALUE;
    }
}

int64_t TimeLine::GetEndUs(int streamIndex) const
{
    const auto track = m_tracks.find(streamIndex);
    return track != m_tracks.end() ? track->second.endUs.value_or(0) : 0;
}

// The origin and m_hasJumped stay, so ToFileTimeUs gives the same answers as before.
void TimeLine::Restart()
{
    m_tracks.clear();
    m_newestOffsetUs.reset();
    m_latestEndUs.reset();
}

bool TimeLine::IsJump(const Track& track, int64_t timeUs, bool inDecodingOrder) const
{
    // Decoding times should not fall, so half a second back is enough. Other times may be out of
    // order and need more than 10 s.
    if (track.endUs && timeUs < track.lastUs - (inDecodingOrder ? kStepBackUs : kJumpUs))
        return true;
    // A track that pauses while the others go on has not jumped.
    return m_latestEndUs && IsTooFarAhead(timeUs, *m_latestEndUs);
}

bool TimeLine::IsTooFarAhead(int64_t timeUs, int64_t expectedUs) const
{
    if (timeUs - expectedUs <= kJumpUs)
        return false;
    if (m_mayJump)
        return true;
    // With a duration of 60 s, going from 20 s to 45 s is a pause, but 75 s is too far.
    return m_durationUs ? timeUs > *m_durationUs + kJumpUs : timeUs - expectedUs > kLongestPauseUs;
}

// The first track to meet a jump closes it. The others take over its offset, which keeps them in step.
void TimeLine::Rejoin(Track& track, int64_t fileTimeUs)
{
    // This offset would put the packet exactly at the end of its track, or at the latest end of
    // any track if it is the track's first.
    const int64_t seamlessOffsetUs = track.endUs.value_or(GetLatestEndUs()) - fileTimeUs;
    // If a track with offset 0 ends at 100 s and the clock falls to 5 s, the newest offset becomes
    // 95 s. A second track that ended at 100.5 s would want 95.5 s, but that is within the skew,
    // so it takes 95 s too. A track that already has the newest offset has met another jump and
    // needs a new one.
    if (track.offsetUs == *m_newestOffsetUs || std::abs(seamlessOffsetUs - *m_newestOffsetUs) > kTrackSkewUs)
        m_newestOffsetUs = seamlessOffsetUs;
    track.offsetUs = *m_newestOffsetUs;
    m_hasJumped = true;
}

} // namespace tolvane
