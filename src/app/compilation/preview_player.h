// Lets the user listen to one track of the compilation. After a stop it goes on from where it was.
#pragma once

#include "app/compilation/compilation.h"
#include "app/messages.h"
#include "audio/playback/sound_player.h"
#include "base/window_timers.h"

namespace tolvane {

class PreviewPlayer : private LSoundPlayerNotify {
public:
    struct Listener {
        std::function<void()> onStartOrStop;
        std::function<void()> onPosition;
    };

    PreviewPlayer(Messages& messages, Listener listener) : m_messages(messages), m_listener(std::move(listener)) {}

    // Turning to another track stops the one that is playing and goes back to the start.
    void Select(const TrackItem& item);
    void Play(const TrackItem& item);
    void Stop();

    // Stops, and lets go of the track.
    void Forget();

    // The sound follows once the slider has come to rest.
    void SlideTo(int percent);

    bool IsPlaying() const { return m_player.IsActive(); }
    int64_t PositionMs() const { return m_positionMs; }
    int PositionPercent() const { return m_lengthMs > 0 ? int(m_positionMs * 100 / m_lengthMs) : 0; }

private:
    void OnPlayStarted() override { m_listener.onStartOrStop(); }
    void OnPlayStopped() override { m_listener.onStartOrStop(); }
    void OnPlayPosition(LSoundTime position) override;

    bool Reopen(const std::string& path, LSoundSource& source);
    int64_t PositionFrames() const { return MillisecondsToFrames(m_positionMs, kCdSampleRate); }

    Messages& m_messages;
    Listener m_listener;
    LSoundSource m_selected; // tells the track, wherever its row moves
    int64_t m_lengthMs = 0;
    int64_t m_positionMs = 0;
    LSoundPlayer m_player{this};
    LWindowTimers m_seekTimer{[this](int) { m_player.StopAndSeek(PositionFrames()); }};
};

} // namespace tolvane
