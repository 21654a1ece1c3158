#include "burn/device/audio_cd_source.h"

#include "audio/sources/sample_conversion.h"
#include "burn/device/cd_format.h"
#include "burn/device/cdb.h"
#include "burn/device/drive_state.h"

namespace tolvane {
namespace {

constexpr int64_t kSectorsPerRead = mmc::kLongestTransfer / cd::kAudioSectorSize;
constexpr int64_t kFrameSize = cd::kAudioSectorSize / cd::kFramesPerSector;
constexpr int kReadAttempts = 3;

class AudioCdSource final : public LDecodingSource {
public:
    AudioCdSource(int driveIndex, int track) : LDecodingSource(kCdSampleRate, kCdChannels, kIntegerAmplitude)
    {
        DriveState state;
        if (m_drive.Open(driveIndex, DriveAccess::Shared).Failed() || ReadDriveState(m_drive, state).Failed() ||
            track < 1 || size_t(track) > state.tracks.size() || state.tracks[track - 1].data) {
            SetState(SoundState::CannotOpen);
            return;
        }
        m_drive.ForgetDiscChange();
        m_track = state.tracks[track - 1];
        // A data track after the music is in a session of its own.
        if (size_t(track) < state.tracks.size() && state.tracks[track].data && m_track.size > cd::kSessionGap)
            m_track.size -= cd::kSessionGap;
    }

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
        return false;
    }

    int64_t BufferEnd() const { return m_bufferStart + int64_t(m_buffer.size()) / kFrameSize; }

    LSilentTaskContext m_task;
    DriveConnection m_drive{m_task};
    mmc::TrackInformation m_track;
    LByteBuffer m_buffer;
    int64_t m_bufferStart = 0; // in frames
};

} // namespace

LSoundSource OpenAudioCDTrack(int driveIndex, int track)
{
    return LSoundSource::Make<AudioCdSource>(driveIndex, track);
}

} // namespace tolvane
