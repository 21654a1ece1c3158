#include "burn/device/audio_cd_source.h"

#include "audio/sources/sample_conversion.h"
#include "base/interruption.h"
#include "burn/device/cd_format.h"
#include "burn/device/cdb.h"
#include "burn/device/drive_state.h"

namespace tolvane {
namespace {

constexpr int64_t kSectorsPerRead = mmc::kLongestTransfer / cd::kAudioSectorSize;
constexpr int64_t kFrameSize = cd::kAudioSectorSize / cd::kFramesPerSector;
constexpr int kReadAttempts = 3;

// A failed read is tried again, as music is, whatever the drive says of it: a drive that refuses one read has told
// no more than one that cannot read the sector. Nothing when the drive reads the sector but tells no position, and
// when every read fails, which sets `unreadable`.
std::optional<mmc::SubChannelPosition> ReadPosition(DriveConnection& drive, uint32_t sector, bool& unreadable)
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (std::optional<mmc::SubChannelPosition> position = mmc::ReadSubChannelPosition(drive, sector))
            return position;
        if (drive.Sense().key == SenseKey::NoSense)
            return std::nullopt;
    }
    unreadable = true;
    return std::nullopt;
}

// The first sector of the pause before a track, which lies after the start of the track before it. The sectors from
// there on belong to the track by their sub-channel Q, those before it to the track before. Nothing when the drive
// does not tell; `unreadable` is set when it could not be read.
std::optional<uint32_t> FindPauseStart(DriveConnection& drive, uint32_t previousStart, uint32_t start, int track,
                                       bool& unreadable)
{
    uint32_t low = previousStart + 1;
    uint32_t high = start;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        const std::optional<mmc::SubChannelPosition> position = ReadPosition(drive, middle, unreadable);
        if (!position)
            return std::nullopt;
        if (position->track >= track)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Where index 02 and those after it begin within the track, which runs from `start` to `end`, in sectors from its
// start: the first sector whose sub-channel Q tells each number. Nothing when the drive does not tell; `unreadable` is
// set when it could not be read.
std::vector<uint32_t> FindIndexPoints(DriveConnection& drive, uint32_t start, uint32_t end, int track, bool& unreadable)
{
    // Each read of the sub-channel takes the sector after too, which must lie before the end of the music.
    if (end < start + 3)
        return {};
    const uint32_t lastSector = end - 2;
    const std::optional<mmc::SubChannelPosition> last = ReadPosition(drive, lastSector, unreadable);
    if (!last || last->track != track)
        return {};
    std::vector<uint32_t> points;
    uint32_t low = start + 1;
    for (int index = 2; index <= last->index; ++index) {
        uint32_t high = lastSector;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            const std::optional<mmc::SubChannelPosition> position = ReadPosition(drive, middle, unreadable);
            if (!position)
                return {};
            if (position->track > track || position->index >= index)
                high = middle;
            else
                low = middle + 1;
        }
        points.push_back(low - start);
    }
    return points;
}

class AudioCdSource final : public LDecodingSource {
public:
    AudioCdSource(int driveIndex, int track) : LDecodingSource(kCdSampleRate, kCdChannels, kIntegerAmplitude)
    {
        DriveState state;
        BurnErrorCode error = m_drive.Open(driveIndex, DriveAccess::Shared);
        if (!error.Failed())
            error = ReadDriveState(m_drive, state);
        if (error.Failed() || track < 1 || size_t(track) > state.tracks.size() || state.tracks[track - 1].data) {
            m_driveGone = error.Is(BurnError::DriveGone);
            SetState(SoundState::CannotOpen);
            return;
        }
        m_drive.ForgetDiscChange();
        const std::vector<mmc::TrackInformation>& tracks = state.tracks;
        const mmc::TrackInformation& own = tracks[track - 1];
        uint32_t end = own.End();
        // A data track after the music is in a session of its own.
        if (size_t(track) < tracks.size() && tracks[track].data && own.size > cd::kSessionGap)
            end -= cd::kSessionGap;
        else if (size_t(track) < tracks.size()) {
            bool unreadable = false;
            end = FindPauseStart(m_drive, own.start, tracks[track].start, track + 1, unreadable).value_or(end);
            if (unreadable)
                m_unreadPauses.push_back(track + 1);
        }
        // Before the first track there is nothing to read but its pause, if it has a longer one than usual.
        uint32_t begin = 0;
        if (track > 1) {
            bool unreadable = false;
            begin = FindPauseStart(m_drive, tracks[track - 2].start, own.start, track, unreadable).value_or(own.start);
            if (unreadable)
                m_unreadPauses.insert(m_unreadPauses.begin(), track);
        }
        m_track = {.audioControl = own.audioControl, .start = begin, .size = end - begin};
        m_pauseFrames = int64_t{own.start - begin} * cd::kFramesPerSector;
        bool unreadable = false;
        m_indexPoints = FindIndexPoints(m_drive, own.start, end, track, unreadable);
        m_indexPointsUnread = unreadable;
        m_isrc = mmc::ReadIsrc(m_drive, track);
    }

    bool HasLostItsDrive() const { return m_driveGone; }
    int64_t PauseFrames() const { return m_pauseFrames; }
    uint8_t Control() const { return m_track.audioControl; }
    const std::vector<int>& UnreadPauses() const { return m_unreadPauses; }
    const std::vector<uint32_t>& IndexPoints() const { return m_indexPoints; }
    bool IndexPointsUnread() const { return m_indexPointsUnread; }
    const std::string& Isrc() const { return m_isrc; }

    int64_t GetLength() const override { return int64_t{m_track.size} * cd::kFramesPerSector; }

private:
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        if ((first < m_bufferStart || first >= BufferEnd()) && !Fill(first / cd::kFramesPerSector)) {
            m_buffer.clear();
            SetState(SoundState::Corrupt);
            return 0;
        }
        frames = std::min(frames, BufferEnd() - first);
        PcmToFloatSamples(PcmFormat::S16Le, out, &m_buffer[(first - m_bufferStart) * kFrameSize], frames * kCdChannels);
        return frames;
    }

    bool Fill(int64_t sector)
    {
        m_bufferStart = sector * cd::kFramesPerSector;
        m_buffer.resize(std::min(kSectorsPerRead, m_track.size - sector) * cd::kAudioSectorSize);
        for (int attempt = 0; attempt < kReadAttempts && IsUsable(); ++attempt) {
            if (mmc::ReadAudio(m_drive, uint32_t(m_track.start + sector), m_buffer))
                return !m_drive.SawDiscChange();
        }
        m_driveGone = m_drive.Failure(BurnError::DiscUnreadable).Is(BurnError::DriveGone);
        return false;
    }

    int64_t BufferEnd() const { return m_bufferStart + int64_t(m_buffer.size()) / kFrameSize; }

    LInterruptibleTaskContext m_task;
    DriveConnection m_drive{m_task};
    mmc::TrackInformation m_track; // what is read: the pause and the track
    int64_t m_pauseFrames = 0;
    std::vector<int> m_unreadPauses;
    std::vector<uint32_t> m_indexPoints;
    bool m_indexPointsUnread = false;
    std::string m_isrc;
    bool m_driveGone = false;
    LByteBuffer m_buffer;
    int64_t m_bufferStart = 0; // in frames
};

} // namespace

bool HasLostItsDrive(const LSoundSource& source)
{
    const auto* track = dynamic_cast<const AudioCdSource*>(&*source);
    return track && track->HasLostItsDrive();
}

AudioCdTrackSource OpenAudioCDTrack(int driveIndex, int track)
{
    const auto source = std::make_shared<AudioCdSource>(driveIndex, track);
    return {LSoundSource(source),  source->PauseFrames(),       source->Control(), source->UnreadPauses(),
            source->IndexPoints(), source->IndexPointsUnread(), source->Isrc()};
}

std::string ReadAudioCdCatalogue(int driveIndex)
{
    LInterruptibleTaskContext task;
    DriveConnection drive(task);
    if (drive.Open(driveIndex, DriveAccess::Shared).Failed())
        return {};
    return mmc::ReadCatalogueNumber(drive);
}

} // namespace tolvane
