#include "video/input/mp4/mp4_reader.h"

#include "base/system_info.h"
#include "codec/mp4_box.h"
#include "video/input/mp4/mp4_fragments.h"

#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

using namespace mp4;

// Far beyond any real time, and small enough to be added up.
constexpr int64_t kLongestTime = int64_t(1) << 52;

int64_t RescaleTime(int64_t time, int64_t toTimescale, int64_t fromTimescale)
{
    return std::clamp(Rescale(time, toTimescale, fromTimescale), -kLongestTime, kLongestTime);
}

int64_t RescaleTruncating(uint64_t time, uint32_t toTimescale, uint32_t fromTimescale)
{
    if (fromTimescale == 0)
        return 0;
    return int64_t(std::min<__uint128_t>(__uint128_t(time) * toTimescale / fromTimescale, kLongestTime));
}

struct FileBox {
    uint32_t type;
    uint64_t offset;
    uint64_t payloadOffset;
    uint64_t payloadSize;
};

std::optional<FileBox> ReadFileBox(LBufferedFileReader& file, uint64_t offset, uint64_t fileSize)
{
    constexpr size_t kLongestHeader = 32;
    const LByteBuffer bytes = file.ReadBytesAt(offset, kLongestHeader);
    ByteReader in(bytes);
    const BoxHeader header = ReadBoxHeader(in);
    const uint64_t size = header.size != 0 ? header.size : fileSize - offset;
    if (!in.Ok() || size < in.Position() || size > fileSize - offset)
        return std::nullopt;
    return FileBox{header.type, offset, offset + in.Position(), size - in.Position()};
}

// Nobody can tell when the samples of such a track are due. FFmpeg would give each of them the length of the whole
// track, and a clip of seconds would last for minutes.
bool LastsNoTime(const SampleTableBoxes& tables)
{
    uint64_t samples = 0;
    for (const SampleTableBoxes::TimeRun& run : tables.times) {
        if (run.delta != 0)
            return false;
        samples += run.count;
    }
    return samples > 1;
}

LByteBuffer ReadPayload(LBufferedFileReader& file, const FileBox& box)
{
    return CanAllocate(box.payloadSize) ? file.ReadBytesAt(box.payloadOffset, box.payloadSize) : LByteBuffer();
}

} // namespace

LMp4Reader::LMp4Reader(const std::string& path, Mp4TrackSelector selector) : m_file(path)
{
    if (!m_file.IsOpen() || !LockFileWithRetry(m_file.GetDescriptor(), LockKind::Shared, 0))
        return;
    m_fileSize = m_file.Size();
    ParseFile(selector);
    // The tables of a fragmented file are in its fragments, which give no chunks.
    if (!HasNoTrack() && !m_fragmented && !CanPlaceEverySample(m_track.tables)) {
        m_damagedTrack = true;
        m_track = {};
    }
    m_samples = SampleTable(std::exchange(m_track.tables, {}));
    // Counts that claim more than the file holds would cost a long walk over nothing.
    if (m_samples.GetTotalSize() > m_fileSize) {
        m_track = {};
        m_samples = {};
    }
    AlignFirstEdit();
    IndexEdits();
    if (m_track.audio.codec == Mp4AudioCodec::MpegAudio)
        IdentifyMpegAudioLayer();
}

void LMp4Reader::ParseFile(Mp4TrackSelector selector)
{
    bool hasMovie = false;
    bool hasSegmentIndex = false;
    std::optional<FragmentScan> fragments;

    for (uint64_t offset = 0; const std::optional<FileBox> box = ReadFileBox(m_file, offset, m_fileSize);) {
        offset = box->payloadOffset + box->payloadSize;
        if (box->type == FourCc("moov") && !std::exchange(hasMovie, true)) {
            ParseMovie(ReadPayload(m_file, *box), selector);
            if (m_fragmented && !HasNoTrack())
                fragments.emplace(m_track.id, m_fileSize);
        } else if (box->type == FourCc("sidx") && !std::exchange(hasSegmentIndex, true)) {
            if (!ParseSegmentIndex(ByteReader(ReadPayload(m_file, *box))))
                break;
        } else if (box->type == FourCc("moof") && fragments) {
            if (!fragments->AddFragment(ReadPayload(m_file, *box), box->offset))
                break;
        }
    }

    if (fragments && m_duration == 0) {
        fragments->ApplyTo(m_track);
        m_duration = m_track.mediaDuration;
        m_timescale = m_track.timescale;
    }
}

void LMp4Reader::ParseMovie(ByteSpan moov, Mp4TrackSelector selector)
{
    ByteReader children(moov);
    // The movie lasts as long as its longest track, which may be subtitles or other sound: only the track that is
    // read and the first sound track, which is read with pictures, decide how long it is.
    uint64_t readTracksDuration = 0;
    bool hasSound = false;
    while (const std::optional<Box> box = NextBox(children)) {
        if (box->type == FourCc("mvhd") && !ParseMovieHeader(ByteReader(box->tail)))
            break;
        if (box->type != FourCc("trak"))
            continue;

        LMp4Track track = ParseTrack(box->payload);
        if (track.audio.codec == Mp4AudioCodec::Ac3) // such movies are left to FFmpeg
            break;
        if (track.kind != Mp4TrackKind::Other && (track.timescale == 0 || LastsNoTime(track.tables)))
            m_hasUntimedTrack = true;
        if (track.kind == Mp4TrackKind::Sound && !std::exchange(hasSound, true))
            readTracksDuration = std::max(readTracksDuration, track.duration);
        if (HasNoTrack() && track.kind == selector.kind && selector.id.value_or(track.id) == track.id) {
            readTracksDuration = std::max(readTracksDuration, track.duration);
            m_track = std::move(track);
        }
    }
    if (readTracksDuration > 0)
        m_duration = m_duration > 0 ? std::min(m_duration, readTracksDuration) : readTracksDuration;

    m_fragmented = FindBox(moov, FourCc("mvex")).has_value();
    if (m_fragmented)
        m_duration = 0;
}

bool LMp4Reader::ParseMovieHeader(ByteReader in)
{
    const size_t timeSize = VersionAndFlags(in).TimeSize();
    in.Skip(2 * timeSize); // creation and modification
    m_timescale = in.U32Be();
    m_duration = in.BigEndian(timeSize);
    in.Skip(16); // rate and volume
    m_matrix = ReadMatrix(in);
    in.Skip(28); // preview, selection and the next track id
    return in.Ok();
}

bool LMp4Reader::ParseSegmentIndex(ByteReader in)
{
    const size_t timeSize = VersionAndFlags(in).TimeSize();
    in.Skip(4); // track id
    const uint32_t timescale = in.U32Be();
    in.Skip(2 * timeSize + 2); // first time and offset
    uint64_t duration = 0;
    for (int references = in.U16Be(); references > 0; --references) {
        in.Skip(4); // size
        duration += in.U32Be();
        in.Skip(4); // access point
    }
    if (!in.Ok() || timescale == 0)
        return false;
    m_timescale = timescale;
    m_duration = duration;
    return true;
}

// An edit that begins inside a picture shows it from the next one on, which then comes first, at its own time after
// the start of the edit: as late as the sound that starts with it.
void LMp4Reader::AlignFirstEdit()
{
    const auto first = std::find_if(m_track.edits.begin(), m_track.edits.end(), [](const LMp4Track::Edit& edit) {
        return edit.mediaTime != LMp4Track::Edit::kEmpty;
    });
    if (m_track.kind != Mp4TrackKind::Video || first == m_track.edits.end())
        return;
    const int64_t aligned = m_samples.FindFirstPresentationFrom(first->mediaTime).value_or(first->mediaTime);
    m_firstEditLate = aligned - first->mediaTime;
    first->mediaTime = aligned;
}

void LMp4Reader::IdentifyMpegAudioLayer()
{
    constexpr uint8_t kLayer1Or2 = 0x04; // in the second byte of a frame header
    LMediaPacket first;
    const bool lowLayer = ReadPacket(first) && first.data.size() >= 2 && (first.data[1] & kLayer1Or2);
    m_track.audio.codec = lowLayer ? Mp4AudioCodec::MpegLayer1Or2 : Mp4AudioCodec::Mp3;
    m_nextSample = 0;
}

int64_t LMp4Reader::GetDuration() const
{
    return RescaleTruncating(m_duration, 1000, m_timescale);
}

int64_t LMp4Reader::GetAudioLength() const
{
    return RescaleTruncating(m_samples.GetDuration(), m_track.audio.sampleRate, m_track.timescale);
}

double LMp4Reader::GetFrameRate() const
{
    if (m_track.kind != Mp4TrackKind::Video || m_track.mediaDuration == 0)
        return 0;
    return double(GetSampleCount()) * m_track.timescale / double(m_track.mediaDuration);
}

int LMp4Reader::GetRotation() const
{
    // The first row of the movie's matrix times a column of the track's; u has 14 more fraction bits than a and b.
    const auto product = [&](int column) {
        return double(m_matrix[0]) * m_track.matrix[column] + double(m_matrix[1]) * m_track.matrix[3 + column] +
               double(m_matrix[2]) / (1 << 14) * m_track.matrix[6 + column];
    };
    if (m_track.kind != Mp4TrackKind::Video)
        return 0;
    const double degrees = std::atan2(product(1), product(0)) * 180 / std::numbers::pi;
    return int(std::lround(degrees < 0 ? degrees + 360 : degrees));
}

bool LMp4Reader::ReadPacket(LMediaPacket& packet)
{
    const uint64_t sample = m_nextSample;
    const std::optional<SampleExtent> extent = m_samples.Locate(sample, m_track.audio.GetBytesPerFrame());
    if (!extent)
        return false;
    if (extent->offset > m_fileSize || extent->size > m_fileSize - extent->offset) {
        m_cutShort = true;
        return false;
    }
    packet.data.resize(extent->size);
    m_file.Seek(extent->offset);
    if (!m_file.ReadExactly(packet.data)) { // the file has shrunk since it was opened
        m_cutShort = true;
        return false;
    }

    const int64_t presentationTime = m_samples.GetPresentationTime(sample);
    const int64_t shift = GetEditShift(presentationTime);
    packet.dts = m_samples.GetDecodeTime(sample) + shift;
    packet.pts = presentationTime + shift;
    // Before the first edit, a sample is only there for those that refer to it, and has a time before the start.
    if (packet.pts < 0 && m_track.edits.empty())
        packet.pts = packet.dts >= 0 ? packet.dts : m_samples.GetDecodeTime(sample);
    packet.timeBaseNum = 1;
    packet.timeBaseDen = int32_t(m_track.timescale);
    packet.flags = m_samples.IsKeyFrame(sample) ? LMediaPacket::kKeyFrame : 0;
    m_nextSample += extent->sampleCount;
    return true;
}

// What takes a media time to the movie's time line. Frames past the last edit keep its shift.
int64_t LMp4Reader::GetEditShift(int64_t presentationTime) const
{
    if (m_editEnds.empty())
        return 0;
    const auto covering = std::lower_bound(m_editEnds.begin(), m_editEnds.end() - 1, presentationTime,
                                           [](const EditEnd& edit, int64_t time) { return edit.end < time; });
    const int64_t late = covering == m_editEnds.begin() ? m_firstEditLate : 0;
    return RescaleTime(GetStartDelayMs(), m_track.timescale, 1000) - covering->mediaTime + late;
}

// Each packet looks for its edit, and a list can hold hundreds of thousands.
void LMp4Reader::IndexEdits()
{
    int64_t end = 0, length = 0;
    for (const LMp4Track::Edit& edit : m_track.edits) {
        if (edit.mediaTime == LMp4Track::Edit::kEmpty)
            continue;
        end = std::min(end + RescaleTime(edit.duration, m_track.timescale, m_timescale), kLongestTime);
        length = std::min(length + RescaleTime(edit.duration, 1000, m_timescale), kLongestTime);
        m_editEnds.push_back({end, edit.mediaTime});
    }
    m_shownLengthMs = length;
}

bool LMp4Reader::ShowsItsMediaOverAndOver() const
{
    return !m_editEnds.empty() && uint64_t(m_editEnds.back().end) / 2 > m_track.mediaDuration;
}

int64_t LMp4Reader::GetStartDelayMs() const
{
    const bool startsLate = !m_track.edits.empty() && m_track.edits.front().mediaTime == LMp4Track::Edit::kEmpty;
    return startsLate ? RescaleTime(m_track.edits.front().duration, 1000, m_timescale) : 0;
}

std::pair<int64_t, int64_t> LMp4Reader::GetShownTimes() const
{
    if (m_shownLengthMs <= 0)
        return {-kLongestTime, kLongestTime};
    // Pictures before the first that the edit shows begin more than half a picture before it.
    const int64_t firstMs = GetStartDelayMs() + RescaleTime(m_firstEditLate, 1000, m_track.timescale);
    return {firstMs, GetStartDelayMs() + m_shownLengthMs};
}

void LMp4Reader::SeekVideo(int64_t timeMs)
{
    SeekTrack(RescaleTruncating(std::max<int64_t>(timeMs, 0), m_track.timescale, 1000));
}

void LMp4Reader::SeekAudio(int64_t frame)
{
    SeekTrack(RescaleTruncating(std::max<int64_t>(frame, 0), m_track.timescale, m_track.audio.sampleRate));
}

void LMp4Reader::SeekTrack(int64_t time)
{
    m_nextSample = m_samples.FindStartSample(time - GetEditShift(time));
}

int64_t LMp4Reader::GetNextKeyFrameTime() const
{
    const std::optional<uint64_t> keyFrame = m_samples.FindNextKeyFrame(m_nextSample);
    if (!keyFrame)
        return INT32_MAX;
    return RescaleTruncating(m_samples.GetDecodeTime(*keyFrame + 1), 1000, m_track.timescale);
}

} // namespace tolvane
