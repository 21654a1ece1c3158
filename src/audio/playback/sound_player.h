// Plays one source at a time on the default sound output. All of it is for the main thread.
#pragma once

#include "audio/sources/sound_source.h"
#include "audio/sources/sound_time.h"
#include "base/notify.h"
#include "base/thread.h"

#include <vector>

namespace tolvane {

class LSoundPlayerOutput;

// For each channel, whole decibels relative to a full-scale sine wave.
using SoundLevels = std::vector<int8_t>;
inline constexpr int8_t kSilentLevel = -127;

// The calls come on the main thread, and may use the player.
class LSoundPlayerNotify {
public:
    virtual ~LSoundPlayerNotify() = default;

    virtual void OnPlayStarted() {}
    virtual void OnPlayStopped() {} // by Stop, by the next Start, or at the end of the sound

    // About 30 times a second, after a seek, and with the full length at the end.
    virtual void OnPlayPosition(LSoundTime /*position*/) {}
    virtual void OnPlayLevels(const SoundLevels& /*levels*/) {}
};

enum class SoundStartMode { Playing = 0, Paused = 1 };

class LSoundPlayer {
public:
    explicit LSoundPlayer(LSoundPlayerNotify* target = nullptr);
    ~LSoundPlayer(); // stops without telling the target

    // Stops what is playing and plays from the source's position. Until OnPlayStopped the source belongs to the
    // player's thread: nobody else may read or move it. False when it is unusable or the output refuses it.
    bool Start(const LSoundSource& source, SoundStartMode mode = SoundStartMode::Playing);
    void Stop();

    void Pause();
    void Resume();

    // Goes on from that frame, playing or paused as before. Does nothing while stopped.
    void StopAndSeek(int64_t frame);

    // From Start to the stop, also while paused.
    bool IsActive() const { return m_output != nullptr; }

    // The frame being heard now, exact enough to be a video's clock. After a stop, where it stood.
    int64_t GetPlayedPosition() const;
    LSoundTime GetPositionMs() const;
    int64_t GetFramesSinceOpen() const { return GetPlayedPosition() - m_startPosition; }

private:
    void StartFilling();
    void StopFilling();
    void Close();
    bool FillToTheEnd(LThread& thread); // the thread's work; false when it was stopped first
    void OnProgress();
    void OnEnded(uint64_t run);

    LSoundPlayerNotify* m_target;
    LSoundSource m_source;
    std::unique_ptr<LSoundPlayerOutput> m_output;
    std::atomic<bool> m_paused = false;
    int m_sampleRate = kCdSampleRate;
    int64_t m_startPosition = 0;
    int64_t m_stoppedPosition = 0;
    uint64_t m_run = 0; // tells the reports of this run of the thread from those of earlier ones
    std::atomic<bool> m_progressPosted = false;
    MainThreadChannel m_channel;
    LThread m_thread{"LSoundPlayer"};
};

} // namespace tolvane
