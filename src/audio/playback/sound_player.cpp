/*
 * Plays a source through a thread that fills the output's ring, while the main thread starts,
 * stops and seeks. The thread reads and moves the source from StartFilling on, so the main thread
 * seeks and flushes only after StopFilling. The thread does not call the target itself: it posts
 * OnProgress and OnEnded to the main thread, which do.
 */
#include "audio/playback/sound_player.h"

#include "audio/effects/sound_effects.h"
#include "audio/playback/player_output.h"
#include "base/clock.h"
#include "base/memory_shortage.h"

namespace tolvane {
namespace {

constexpr int kPlayerPriority = 20;
constexpr int kReportIntervalMs = 1000 / kPlayerReportsPerSecond;
constexpr int kGrowingSourceWaitMs = 150;

} // namespace

LSoundPlayer::LSoundPlayer(LSoundPlayerNotify* target) : m_target(target)
{
    static LSoundPlayerNotify nobody;
    if (!m_target)
        m_target = &nobody;
}

// Defined here because unique_ptr needs the complete LSoundPlayerOutput to delete it. The thread,
// declared last, is destroyed first, before the output and the source that its function uses.
LSoundPlayer::~LSoundPlayer() = default;

bool LSoundPlayer::Start(const LSoundSource& source, SoundStartMode mode)
{
    Stop();
    if (!source.IsUsable() || source->GetSampleRate() > SoundOutput::kMaxSampleRate)
        return false;

    const int channels = source->GetChannels() <= SoundOutput::kMaxChannels ? source->GetChannels() : 2;
    const LSoundSource playable = LLimiterEffect::Apply(LChannelConvertEffect::Apply(source, channels));
    auto output = std::make_unique<LSoundPlayerOutput>(*playable);
    if (!output->IsOpen())
        return false;

    m_source = playable;
    m_output = std::move(output);
    m_sampleRate = m_source->GetSampleRate();
    m_startPosition = m_source->GetPosition();
    m_paused = mode == SoundStartMode::Paused;
    StartFilling();
    m_output->SetPaused(m_paused);
    m_target->OnPlayStarted();
    return true;
}

void LSoundPlayer::Stop()
{
    if (!IsActive())
        return;
    StopFilling();
    // Read before Close, which destroys the output that knows it.
    m_stoppedPosition = m_output->GetPlayedPosition();
    Close();
}

void LSoundPlayer::Pause()
{
    if (!IsActive() || m_paused.exchange(true))
        return;
    m_output->SetPaused(true);
}

void LSoundPlayer::Resume()
{
    if (IsActive() && m_paused.exchange(false))
        m_output->SetPaused(false);
}

void LSoundPlayer::StopAndSeek(int64_t frame)
{
    if (!IsActive())
        return;
    StopFilling();
    m_source->Seek(frame);
    m_output->Flush(m_source->GetPosition());
    // Taken before the thread starts again and moves the source on.
    const LSoundTime position = m_source->GetPositionMs();
    StartFilling();
    m_target->OnPlayPosition(position);
}

int64_t LSoundPlayer::GetPlayedPosition() const
{
    return IsActive() ? m_output->GetPlayedPosition() : m_stoppedPosition;
}

LSoundTime LSoundPlayer::GetPositionMs() const
{
    return FramesToMilliseconds(GetPlayedPosition(), m_sampleRate);
}

void LSoundPlayer::StartFilling()
{
    m_thread.Start(
        [this, run = m_run](LThread& thread) {
            // Where the sound runs out of memory, the playing ends there as at the end of the sound.
            bool ended = true;
            if (RunsWithinMemory([&] { ended = FillToTheEnd(thread); }) && !ended)
                return;
            (void)RunsWithinMemory([&] { m_channel.Post([this, run] { OnEnded(run); }); });
        },
        kPlayerPriority);
}

void LSoundPlayer::StopFilling()
{
    m_thread.Stop();
    // An OnEnded that the thread posted before it stopped now carries an old number and does
    // nothing.
    ++m_run;
}

void LSoundPlayer::Close()
{
    m_output.reset();
    m_source.Reset();
    m_target->OnPlayStopped();
}

bool LSoundPlayer::FillToTheEnd(LThread& thread)
{
    bool wasFull = false;
    for (Deadline nextReport(kReportIntervalMs); !thread.IsCancelled();) {
        if (m_output->HasError())
            return true;
        if (nextReport.HasPassed()) {
            nextReport = Deadline(kReportIntervalMs);
            // At most one OnProgress waits at a time, so a busy main thread does not collect a
            // queue of them.
            if (!m_paused && !m_progressPosted.exchange(true))
                m_channel.Post([this] { OnProgress(); });
        }

        // Asked before the length: the other way round, a source that grew and finished in between
        // would show nothing remaining and no growth, and its last frames would go unplayed.
        const bool growing = m_source.IsUsable() && m_source->IsGrowing();
        const int64_t remaining = m_source.IsUsable() ? m_source->GetLength() - m_source->GetPosition() : 0;
        if (remaining > 0 && m_output->HasRoom()) {
            // The ring is also low at the start, so this counts only after the thread has had to
            // wait once. For stereo the ring holds 131072 frames and is low below 65536.
            const bool fallingBehind = wasFull && m_output->IsRunningLow();
            thread.SetPriority(fallingBehind ? kRealTimeThreadPriority : kPlayerPriority);
            m_output->Fill(*m_source, remaining);
        } else if (remaining <= 0 && growing) {
            m_source->WaitForData(kGrowingSourceWaitMs);
        } else if (remaining <= 0 && m_output->Drain()) {
            return true;
        } else {
            wasFull = true;
            thread.WaitForStop(nextReport.RemainingMs());
        }
    }
    return false;
}

void LSoundPlayer::OnProgress()
{
    m_progressPosted = false;
    if (IsActive())
        m_target->OnPlayPosition(GetPositionMs());
    // Asked again, since the target may have stopped the player in OnPlayPosition, and m_output
    // would then be null.
    if (IsActive())
        m_target->OnPlayLevels(m_output->GetLevels());
}

void LSoundPlayer::OnEnded(uint64_t run)
{
    if (run != m_run)
        return;
    m_thread.Join();
    // Stop keeps the position that was reached, where the normal end below sets the full length.
    if (m_output->HasError() || !m_source.IsUsable())
        return Stop();

    m_target->OnPlayPosition(m_source->GetLengthMs());
    if (run == m_run) { // unless the target has stopped or moved us meanwhile
        m_stoppedPosition = m_source->GetLength();
        StopFilling();
        Close();
    }
}

} // namespace tolvane
