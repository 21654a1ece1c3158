#include "video/output/dvd/vob_muxer.h"

#include "base/format.h"
#include "base/path.h"
#include "base/rational.h"
#include "video/output/encoders/mpeg2_video_encoder.h"

namespace tolvane {
namespace {

constexpr int kVideoBufferKilobytes = 232;
constexpr int kPrivateBufferKilobytes = 58;
constexpr uint8_t kAc3SubStream = 0x80;
constexpr uint8_t kFirstSubpictureSubStream = 0x20;
constexpr int kSubpictureTrackLimit = 32;
constexpr size_t kAc3PrefixBytes = 4;
constexpr int kNtscTimeBaseNumerator = 1001;
constexpr int kFilmTimeBaseDenominator = 24000;
constexpr int64_t kShortestVobu = pes::kTicksPerSecond * 4 / 10;
// Packs that may come between a deadline's check and the pack that meets it, and one more for itself.
constexpr int64_t kPendingVideoPacks = 3;
// Within that, the pictures come in as soon as the decoder's buffer has room for them, so that a large one has the time
// that it takes at the rate of the packs.
constexpr int64_t kLongestVideoLead = pes::kTicksPerSecond / 2;
constexpr int64_t kAudioLeadPacks = 3;
constexpr uint8_t kSequenceEndCode[] = {0x00, 0x00, 0x01, 0xB7};

// A player's, which is larger than the one that the encoder keeps to: the pictures come in a little ahead of its
// reckoning, though the packs of sound and navigation leave the video less than its highest rate.
constexpr int64_t kVideoBufferBytes = kVideoBufferKilobytes * 1024;

// Half the time in which the decoder's video buffer fills, but no less than the packs take to bring the first picture
// the bits that the encoder counts on: three quarters of the buffer, at what the sound and the NAV packs leave of the
// rate, and a picture earlier for the reordering of B pictures.
int64_t PresentationOffset(int averageKilobitsPerSecond)
{
    constexpr int64_t kPackRate = pes::kTicksPerSecond * pes::kClockPerTick / vob::kPackClock; // packs a second
    constexpr int64_t kFirstPictureBits = kDvdVideoBufferBits * 3 / 4;
    constexpr int64_t kStartTime =
        kFirstPictureBits * pes::kTicksPerSecond / (kPackRate * vob::kPackBodyBytes * 8) * 21 / 20 +
        pes::kTicksPerSecond / 25;
    return std::max(kStartTime, kDvdVideoBufferBits * pes::kTicksPerSecond /
                                    (std::max(averageKilobitsPerSecond, 1) * int64_t(2000)));
}

} // namespace

void LVobMuxer::PendingBytes::Append(ByteSpan bytes)
{
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + ptrdiff_t(std::exchange(m_front, 0)));
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

ByteSpan LVobMuxer::PendingBytes::Take(size_t count)
{
    const ByteSpan bytes = ByteSpan(m_bytes).subspan(m_front, std::min(count, Size()));
    m_front += bytes.size();
    m_taken += int64_t(bytes.size());
    return bytes;
}

LVobMuxer::LVobMuxer(LMovieOutputFile& file, const LVideoOutputSettings& settings)
    : m_file(file), m_settings(settings.vob), m_timeOffset(PresentationOffset(m_settings.averageBitRate)),
      m_latestPictureTime(m_timeOffset)
{}

LVobMuxer::~LVobMuxer()
{
    Finish();
}

bool LVobMuxer::WritePacket(const LMediaPacket& packet, int stream)
{
    if (packet.data.empty() || m_finished || !m_file.Ok())
        return false;
    const int64_t pts = pes::ToTicks(packet.pts, packet) + m_timeOffset;
    if (!m_current)
        OpenVobu(pts);

    if (stream == kDiscVideoStream) {
        AddPicture(packet);
    } else if (stream == kDiscAudioStream) {
        m_audioFrames.push_back({m_audio.End(), pts});
        m_audio.Append(packet.data);
    } else if (stream >= kDiscGraphicsStream && stream < kDiscGraphicsStream + kSubpictureTrackLimit) {
        WriteSubpicturePacks(packet.data, stream - kDiscGraphicsStream);
    }
    return m_file.Ok();
}

bool LVobMuxer::Finish()
{
    if (!std::exchange(m_finished, true) && m_current) {
        m_video.Append(kSequenceEndCode);
        WriteVideoPacks(Packs::All);
        WriteRemainingAudioPacks();
        StoreLastVobus();
    }
    return m_file.Close();
}

void LVobMuxer::AddPicture(const LMediaPacket& packet)
{
    const int64_t pts = pes::ToTicks(packet.pts, packet) + m_timeOffset;
    const int64_t dts = packet.dts != kNoPacketTime ? pes::ToTicks(packet.dts, packet) + m_timeOffset : pts;
    const int64_t duration = pes::ToTicks(1, packet);

    // The clock keeps the pictures from coming in much sooner than they are decoded, but never goes back, and never
    // leaps by more than a picture. A picture whose last bytes wait for the next one to fill a pack goes out without
    // them when it would be late.
    const int64_t clock =
        std::clamp((dts - kLongestVideoLead) * pes::kClockPerTick, m_clock, m_clock + duration * pes::kClockPerTick);
    if (packet.IsKeyFrame() || IsPendingVideoDueBy(clock))
        WriteVideoPacks(Packs::All);
    RaiseClock(clock);

    if (packet.IsKeyFrame()) {
        if (m_current->hasVideo)
            OpenVobu(pts);
        m_videoHeader.pts = pts;
        m_videoHeader.dts = dts;
        if (m_pictureCount == 0)
            m_videoHeader.bufferKilobytes = kVideoBufferKilobytes;
        else
            m_videoHeader.stuffing = 1;
    }

    vob::NavInfo& nav = m_current->nav;
    nav.startTime = std::exchange(m_current->hasVideo, true) ? std::min(nav.startTime, pts) : pts;
    nav.endTime = std::max(nav.endTime, pts + duration);
    nav.ntsc = packet.timeBaseNum == kNtscTimeBaseNumerator;
    m_latestPictureTime = std::max(m_latestPictureTime, pts);
    ++m_pictureCount;

    m_video.Append(packet.data);
    // Film is shown by its flags for three fields or two: a picture is decoded up to a fifth of its time after its
    // stamp (ISO/IEC 13818-2, 6.3.10).
    const bool isFilm = packet.timeBaseNum == kNtscTimeBaseNumerator && packet.timeBaseDen == kFilmTimeBaseDenominator;
    const int64_t taken = dts + (isFilm ? DivideRoundingUp(duration, 5) : 0);
    m_decodes.push_back({dts * pes::kClockPerTick, taken * pes::kClockPerTick, m_video.End()});
    if ((packet.flags & (LMediaPacket::kKeyFrame | LMediaPacket::kPredicted)) != 0)
        m_referenceEnds.push_back(m_video.End());
    WriteVideoPacks(Packs::FullOnly);
}

// Whether a pack that began at the clock, after the few packs of sound that may come first, would bring the end of a
// picture too late.
bool LVobMuxer::IsPendingVideoDueBy(int64_t clock) const
{
    if (m_video.Size() == 0)
        return false;
    const auto pending =
        std::ranges::find_if(m_decodes, [&](const Decode& decode) { return decode.end > m_video.Begin(); });
    return pending != m_decodes.end() && clock + kPendingVideoPacks * vob::kPackClock > pending->due;
}

void LVobMuxer::WriteVideoPacks(Packs which)
{
    for (;;) {
        const size_t capacity = vob::kPackBodyBytes - m_videoHeader.Size();
        if (m_video.Size() < (which == Packs::All ? 1 : capacity))
            return;
        MakeRoomInVideoBuffer(std::min(capacity, m_video.Size()));
        WriteDueAudioPacks(m_clock + vob::kPackClock);
        WritePack(std::exchange(m_videoHeader, {}), {}, m_video.Take(capacity));

        auto& ends = m_current->nav.referenceEnds;
        for (; !m_referenceEnds.empty() && m_referenceEnds.front() <= m_video.Begin(); m_referenceEnds.pop_front()) {
            if (const auto free = std::ranges::find(ends, 0U); free != ends.end())
                *free = m_current->PackCount() - 1;
        }
    }
}

// The decoder takes a picture's bytes out of its buffer at the picture's decoding time; until then a pack waits.
void LVobMuxer::MakeRoomInVideoBuffer(size_t bytes)
{
    for (;;) {
        for (; !m_decodes.empty() && m_decodes.front().taken < m_clock; m_decodes.pop_front())
            m_decodedEnd = m_decodes.front().end;
        if (m_decodes.empty() || m_video.Begin() + int64_t(bytes) - m_decodedEnd <= kVideoBufferBytes)
            return;
        RaiseClock(m_decodes.front().taken + 1);
    }
}

// The sound that falls due before then goes out first, each pack at its own time, for it would be late after it.
void LVobMuxer::RaiseClock(int64_t clock)
{
    for (int64_t due; m_audio.Size() > 0 && (due = GetAudioPackTime()) < clock;) {
        m_clock = std::max(m_clock, due);
        WriteAudioPack();
    }
    m_clock = std::max(m_clock, clock);
}

// A player buffers only 4 KiB of sound: a pack comes in as late as it can, just before the frame that it completes
// is decoded. By then the frames of the pack before have been decoded, and only the start of this one waits.
int64_t LVobMuxer::GetAudioPackTime() const
{
    if (m_audioFrames.empty())
        return m_clock;
    return m_audioFrames.front().pts * pes::kClockPerTick - kAudioLeadPacks * vob::kPackClock;
}

void LVobMuxer::WriteDueAudioPacks(int64_t clock)
{
    while (m_audio.Size() > 0 && GetAudioPackTime() <= clock)
        WriteAudioPack();
}

void LVobMuxer::WriteAudioPack()
{
    const int64_t begin = m_audio.Begin();
    pes::Header header{.streamId = pes::kPrivateStream1, .pts = 0, .stuffing = 1};
    if (begin == 0) {
        header.flags = pes::kPlain;
        header.bufferKilobytes = kPrivateBufferKilobytes;
    }
    const ByteSpan payload = m_audio.Take(vob::kPackBodyBytes - header.Size() - kAc3PrefixBytes);
    const auto startsBefore = [&](int64_t end) {
        return [end](const AudioFrame& frame) { return frame.position < end; };
    };
    // The frames that start in the pack follow the one that it may complete.
    const auto first = std::ranges::partition_point(m_audioFrames, startsBefore(begin));
    const auto last = std::partition_point(first, m_audioFrames.end(), startsBefore(m_audio.Begin()));
    ByteWriter prefix;
    prefix.U8(kAc3SubStream);
    prefix.U8(uint64_t(last - first));
    if (first != last) {
        header.pts = first->pts;
        prefix.U16Be(uint64_t(first->position - begin + 1));
    } else {
        header = {.streamId = pes::kPrivateStream1};
        prefix.U16Be(0);
    }
    // Only the last frame of the pack can go on into the next.
    const bool lastGoesOn = m_audio.Size() > 0 && last != m_audioFrames.begin() &&
                            (last == m_audioFrames.end() || last->position > m_audio.Begin());
    m_audioFrames.erase(m_audioFrames.begin(), lastGoesOn ? last - 1 : last);

    if (m_current->nav.firstAudioPack == 0)
        m_current->nav.firstAudioPack = m_current->PackCount();
    WritePack(header, prefix.Data(), payload);
}

void LVobMuxer::WriteRemainingAudioPacks()
{
    while (m_audio.Size() > 0) {
        m_clock = std::max(m_clock, GetAudioPackTime());
        WriteAudioPack();
    }
}

void LVobMuxer::WriteSubpicturePacks(ByteSpan unit, int track)
{
    const uint8_t prefix[] = {uint8_t(kFirstSubpictureSubStream + track)};
    pes::Header header{
        .streamId = pes::kPrivateStream1, .pts = m_latestPictureTime, .bufferKilobytes = kPrivateBufferKilobytes};
    while (!unit.empty()) {
        const size_t count = std::min(unit.size(), vob::kPackBodyBytes - header.Size() - sizeof prefix);
        WriteDueAudioPacks(m_clock + vob::kPackClock);
        WritePack(header, prefix, unit.first(count));
        unit = unit.subspan(count);
        header = {.streamId = pes::kPrivateStream1};
    }
}

void LVobMuxer::WritePack(const pes::Header& header, ByteSpan prefix, ByteSpan payload)
{
    vob::WritePack(m_current->packs, m_clock, header, prefix, payload);
    m_clock += vob::kPackClock;
}

void LVobMuxer::OpenVobu(int64_t startTime)
{
    if (m_current)
        WriteDueAudioPacks(m_clock + vob::kPackClock);
    Vobu next;
    if (m_previous) {
        StoreVobu(*m_previous, false);
        next.packs = std::move(m_previous->packs); // for its memory
        next.packs.Clear();
    }
    next.packs.Zeros(vob::kPackBytes);
    next.nav.clock = std::exchange(m_clock, m_clock + vob::kPackClock);
    next.nav.startTime = next.nav.endTime = startTime;
    next.nav.picturesBefore = m_pictureCount;
    m_previous = std::exchange(m_current, std::move(next));
}

void LVobMuxer::StoreVobu(Vobu& vobu, bool isLast)
{
    vob::NavInfo& nav = vobu.nav;
    nav.sector = m_storedPacks;
    nav.length = vobu.PackCount();
    nav.previousLength = std::exchange(m_lastStoredLength, nav.length);
    nav.isLast = isLast;
    nav.vobId = std::max(m_settings.number, 1);
    nav.vobStartTime = 2 * m_timeOffset;
    vobu.packs.Seek(0);
    vob::WriteNavPack(vobu.packs, nav);

    m_navPositions.push_back(m_file.Tell());
    m_file.Write(vobu.packs.Data());
    m_storedPacks += nav.length;
    if (isLast)
        PatchEndTimes(nav.endTime);
    else
        SplitIfLarge(nav.endTime);
}

void LVobMuxer::StoreLastVobus()
{
    const vob::NavInfo& last = m_current->nav;
    if (m_previous && last.endTime - last.startTime < kShortestVobu) {
        vob::NavInfo& joined = m_previous->nav;
        joined.endTime = last.endTime;
        if (joined.firstAudioPack == 0 && last.firstAudioPack != 0)
            joined.firstAudioPack = m_previous->PackCount() + last.firstAudioPack - 1;
        m_previous->packs.Bytes(m_current->packs.Data().subspan(vob::kPackBytes));
        m_current = std::exchange(m_previous, std::nullopt);
    }
    if (m_previous)
        StoreVobu(*m_previous, false);
    StoreVobu(*m_current, true);
}

void LVobMuxer::PatchEndTimes(int64_t endTime)
{
    ByteWriter field;
    field.U32Be(uint64_t(endTime));
    for (const uint64_t position : std::exchange(m_navPositions, {}))
        m_file.WriteAt(position + vob::kVobEndTimeOffset, field.Data());
}

void LVobMuxer::SplitIfLarge(int64_t endTime)
{
    if (int64_t(m_file.Tell()) <= m_settings.splitBytes)
        return;
    const std::optional<std::string> next = NextVobPartPath(m_file.Path(), m_settings, m_part);
    if (!next)
        return;
    ++m_part;
    PatchEndTimes(endTime);
    m_file.ContinueIn(*next);
}

std::optional<std::string> NextVobPartPath(const std::string& path, const VobOutputSettings& settings, int part)
{
    const std::string name = FormatString(settings.mask, settings.number, part + 1);
    if (name == FormatString(settings.mask, settings.number, part) || !IsPlainFileName(name))
        return std::nullopt;
    return PathCombine(GetFolderPath(path), name);
}

} // namespace tolvane
