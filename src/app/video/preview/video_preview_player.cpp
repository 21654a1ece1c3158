/*
 * Keeps a decoding thread, a clock and a sound output in step while a video plays. Play readies
 * the sound in a paused state and starts the thread; once the thread has tried to read its first
 * frame, the main thread lets the sound and the clock go. The thread then shows each frame when
 * the clock reaches its time, while a timer reports the position. Pause stops the thread before
 * the video is touched from elsewhere, and raises the run number so that messages still waiting
 * from that run are dropped.
 */
#include "app/video/preview/video_preview_player.h"

#include "base/memory_shortage.h"

#include <utility>

namespace tolvane {
namespace {

constexpr int kPlayingFrameTimeoutMs = 30000;
// Shorter than while playing, because Seek reads this frame on the calling thread, which has to
// wait for it.
constexpr int kPausedFrameTimeoutMs = 2000;
constexpr int kClockPollMs = 5;
constexpr int kReportTimer = 1;
constexpr int kReportIntervalMs = 20;

} // namespace

void LVideoPreviewPlayer::Open(const MediaSources& sources)
{
    Pause();
    m_soundPlayer.Stop();
    m_video = sources.video;
    m_sound = sources.audio;
    m_frame.Reset();
    m_frameIsWaiting = false;
    m_position = 0;
}

bool LVideoPreviewPlayer::Play()
{
    if (m_playing)
        return true;

    // The sound waits for the first frame.
    bool soundAccepted = true;
    if (!m_soundPlayer.IsActive() && m_sound.IsUsable()) {
        m_sound->Seek(MillisecondsToFrames(m_position, m_sound->GetSampleRate()));
        soundAccepted = m_soundPlayer.Start(m_sound, SoundStartMode::Paused);
    }
    if (!soundAccepted)
        m_sound.Reset();
    Start();
    return soundAccepted;
}

void LVideoPreviewPlayer::Start()
{
    m_playing = true;
    m_clock.Hold(m_position);
    // The run number is copied here, so the thread has no need to read m_run, which belongs to the
    // main thread.
    m_thread.Start([this, run = m_run](LThread& thread) {
        // Where the pictures run out of memory, the playing ends there as at the last of them.
        bool ended = true;
        if (RunsWithinMemory([&] { ended = PlayToTheEnd(thread, run); }) && !ended)
            return;
        (void)RunsWithinMemory([&] { Post(run, &LVideoPreviewPlayer::OnLastFrame); });
    });
}

void LVideoPreviewPlayer::Pause()
{
    if (!std::exchange(m_playing, false))
        return;
    m_clockStarted = false;
    m_position = m_clock.Now();
    m_soundPlayer.Pause();
    m_reportTimer.KillAll();
    m_thread.Stop();
    ++m_run;
}

void LVideoPreviewPlayer::Seek(int64_t time)
{
    const bool wasPlaying = m_playing;
    Pause();

    // No frame covers the very end, so the last one stands for it.
    const int64_t length = m_video.GetLength();
    // With a length of 10000, a seek to 10000 reads the frame at 9999, while m_position stays at
    // 10000. A length of 0 sets no limit.
    m_video.Seek(length > 0 ? std::min(time, length - 1) : time);
    m_frameIsWaiting = false;
    m_position = time;
    m_soundPlayer.StopAndSeek(MillisecondsToFrames(time, m_sound->GetSampleRate()));

    if (wasPlaying) {
        Play();
    } else if (LSilentTaskContext task; ReadFrame(task, kPausedFrameTimeoutMs)) {
        ShowFrameNow();
    }
}

void LVideoPreviewPlayer::ShowFrameNow()
{
    m_frameIsWaiting = false;
    m_view.PutFrame(m_frame.GetImage());
}

bool LVideoPreviewPlayer::ReadFrame(LTaskContext& task, int timeoutMs)
{
    // A frame that was read but not yet shown when the thread stopped is still waiting, so the
    // next run shows it instead of skipping it.
    if (!m_frameIsWaiting)
        m_frameIsWaiting = m_video.GetFrame(task, m_frame, timeoutMs);
    return m_frameIsWaiting;
}

bool LVideoPreviewPlayer::PlayToTheEnd(LThread& thread, uint64_t run)
{
    // Read ahead of the loop so that the clock does not run while the first frame is decoded. The
    // loop's own ReadFrame then finds this frame waiting.
    ReadFrame(thread, kPlayingFrameTimeoutMs);
    Post(run, &LVideoPreviewPlayer::OnFirstFrame);

    int64_t endOfFrame = 0;
    while (ReadFrame(thread, kPlayingFrameTimeoutMs) && WaitUntil(thread, m_frame.GetTime())) {
        // The last frame also gets its full time: at 25 frames per second, one at 9960 ms is held
        // until 10000 ms before the end is reported.
        endOfFrame = m_frame.GetTime() + GetFrameTime(1, m_video.GetFrameRate());
        ShowFrameNow();
    }
    return WaitUntil(thread, endOfFrame);
}

bool LVideoPreviewPlayer::WaitUntil(LThread& thread, int64_t time) const
{
    while (!thread.IsCancelled()) {
        const int64_t remaining = time - m_clock.Now();
        if (remaining <= 0)
            return true;
        thread.WaitForStop(int(std::min<int64_t>(remaining, kClockPollMs)));
    }
    return false;
}

void LVideoPreviewPlayer::Post(uint64_t run, void (LVideoPreviewPlayer::*handler)())
{
    m_channel.Post([this, run, handler] {
        if (run == m_run)
            (this->*handler)();
    });
}

void LVideoPreviewPlayer::OnFirstFrame()
{
    m_clockStarted = true;
    if (m_soundPlayer.IsActive()) {
        m_soundPlayer.Resume();
        m_clock.Follow(m_position);
    } else {
        m_clock.Run(m_position);
    }
    ReportPosition();
}

void LVideoPreviewPlayer::OnLastFrame()
{
    Pause();
    m_soundPlayer.Stop();
    m_target.OnPlayerEnd();
}

void LVideoPreviewPlayer::ReportPosition()
{
    // Set before the target is called, since the target may pause the player. KillAll then removes
    // this timer, and no report follows the pause.
    m_reportTimer.SetTimer(kReportTimer, kReportIntervalMs);
    m_target.OnPlayerPosition(m_clock.Now());
}

void LVideoPreviewPlayer::OnPlayPosition(LSoundTime position)
{
    // A sound that is shorter than the video may have ended before the place where this run began.
    if (m_clockStarted)
        m_clock.Follow(std::max(position, m_position));
}

void LVideoPreviewPlayer::OnPlayStopped()
{
    // The sound has ended before the video, so the clock goes on by itself from the time it has
    // reached.
    if (m_clockStarted)
        m_clock.Run(m_clock.Now());
}

} // namespace tolvane
