// Plays a video with its sound, for the preview window and the chapter dialog. A thread decodes the frames and hands
// each to a view when its time has come: by the sound that is being heard, or without sound by the wall clock.
#pragma once

#include "app/video/preview/playback_clock.h"
#include "audio/playback/sound_player.h"
#include "base/window_timers.h"
#include "gui/controls/preview_frame_buffer.h"
#include "video/input/open_media.h"

namespace tolvane {

// The calls come on the main thread, only while playing, and may use the player.
class LVideoPlayerNotify {
public:
    virtual ~LVideoPlayerNotify() = default;

    virtual void OnPlayerPosition(int64_t time) = 0;

    // The video has ended, or cannot be read any further.
    virtual void OnPlayerEnd() = 0;
};

// For the main thread. The view and the target must outlive the player.
class LVideoPreviewPlayer : private LSoundPlayerNotify {
public:
    LVideoPreviewPlayer(PreviewFrameBuffer& view, LVideoPlayerNotify& target) : m_view(view), m_target(target) {}

    // Takes sources that stand at their start, and shows nothing yet. Nobody else may use them until Close.
    void Open(const MediaSources& sources);
    void Close() { Open({}); }

    // Goes on from the position. False when the sound output refuses the sound, which is then left out for good.
    bool Play();
    void Pause();
    bool IsPlaying() const { return m_playing; }

    // A player that is playing goes on from there. A paused one has shown the frame at that time when this returns.
    void Seek(int64_t time);

private:
    void Start();
    void ShowFrameNow();

    // On the thread.
    bool PlayToTheEnd(LThread& thread, uint64_t run); // false when it was stopped first
    bool ReadFrame(LTaskContext& task, int timeoutMs);
    bool WaitUntil(LThread& thread, int64_t time) const;
    void Post(uint64_t run, void (LVideoPreviewPlayer::*handler)());

    void OnFirstFrame();
    void OnLastFrame();
    void ReportPosition();
    void OnPlayPosition(LSoundTime position) override;
    void OnPlayStopped() override;

    PreviewFrameBuffer& m_view;
    LVideoPlayerNotify& m_target;
    LSoundSource m_sound;
    bool m_playing = false;
    bool m_clockStarted = false;
    int64_t m_position = 0; // where this run began, or where the next will
    uint64_t m_run = 0;     // tells the reports of this run of the thread from those of earlier ones

    // These three belong to the thread while it runs.
    LVideoSource m_video;
    LVideoFrame m_frame;
    bool m_frameIsWaiting = false;

    PlaybackClock m_clock;
    LSoundPlayer m_soundPlayer{this};
    LWindowTimers m_reportTimer{[this](int) { ReportPosition(); }};
    MainThreadChannel m_channel;
    LThread m_thread{"LVideoPreviewPlayer"};
};

} // namespace tolvane
