// The back end of LSoundPlayer: the ring of frames, the output that empties it, the level meters and the played
// position.
#pragma once

#include "audio/playback/ring_buffer.h"
#include "audio/playback/sound_player.h"
#include "platform/sound_output.h"

namespace tolvane {

inline constexpr int kPlayerReportsPerSecond = 30;

class LSoundPlayerOutput {
public:
    // Opens the output, paused, for the source's format and position.
    explicit LSoundPlayerOutput(const LSoundSourceBase& source);

    bool IsOpen() const { return m_device != nullptr; }
    bool HasError() const { return m_device->HasFailed(); }

    // For the player's thread.
    bool HasRoom() const { return m_ring.FreeFrames() >= kSoundBlockFrames; }
    bool IsRunningLow() const { return m_ring.BufferedFrames() < m_ring.Capacity() / 2; }
    void Fill(LSoundSourceBase& source, int64_t maxFrames);
    bool Drain() { return m_ring.BufferedFrames() == 0 && m_device->Drain(); }

    // For the main thread; Flush only while the player's thread is stopped.
    void SetPaused(bool paused) { m_device->SetPaused(paused); }
    void Flush(int64_t newPosition);
    int64_t GetPlayedPosition() const;
    SoundLevels GetLevels() const;

private:
    size_t Render(std::span<int32_t> buffer);
    void Measure(std::span<const float> samples);

    int m_channels;
    int64_t m_reportFrames;
    int64_t m_firstFrame;
    std::atomic<int64_t> m_sourceCorrection = 0;
    LSoundRingBuffer m_ring;

    mutable std::mutex m_renderMutex; // over the ring's reading side and the meters
    std::vector<double> m_squareSums;
    int64_t m_measuredFrames = 0;
    SoundLevels m_levels;

    std::unique_ptr<SoundOutput> m_device; // last, since it calls Render until it is gone
};

} // namespace tolvane
