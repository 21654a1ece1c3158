/*
 * Plays one track at a time and keeps its position in milliseconds, so that Play can resume after
 * Stop. The position comes from the player's reports or from the slider, and while the seek timer
 * is armed the slider's value wins.
 */
#include "app/compilation/preview_player.h"

#include "app/compilation/audio_preparation.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kSeekTimer = 8;
constexpr int kSeekDelayMs = 500;

} // namespace

void PreviewPlayer::Select(const TrackItem& item)
{
    if (item.track.source == m_selected)
        return;
    Forget();
    m_selected = item.track.source;
    m_lengthMs = item.durationMs;
}

void PreviewPlayer::Play(const TrackItem& item)
{
    Select(item);
    if (IsPlaying())
        return;
    LSoundSource source = m_selected;
    // Reopening fills only the local copy. m_selected keeps the row's own source, by which Select
    // recognises the track.
    if ((!source.IsUsable() || source->IsGrowing()) && !Reopen(item.track.path, source))
        return;
    if (m_positionMs >= source->GetLengthMs())
        m_positionMs = 0;
    source->Seek(PositionFrames());
    if (!m_player.Start(source))
        m_messages.ShowError("Cannot access any sound device for playback.");
}

bool PreviewPlayer::Reopen(const std::string& path, LSoundSource& source)
{
    const TaskResult result =
        m_messages.RunTask(path, [&](LTaskContext& task) { return OpenTrackSource(task, path, source); });
    // Any result but Done makes Play give up, yet only a failure shows a message.
    if (result == TaskResult::Failed)
        m_messages.ShowError(FormatString("Unable to open file %s", m_messages.Name(path)), "Open error");
    return result == TaskResult::Done;
}

void PreviewPlayer::Stop()
{
    // With a slide pending, the player's position is the old one and would overwrite the slider's.
    // The timer must therefore be asked before it is killed.
    if (IsPlaying() && !m_seekTimer.IsArmed(kSeekTimer))
        m_positionMs = m_player.GetPositionMs();
    m_seekTimer.KillAll();
    m_player.Stop();
}

void PreviewPlayer::Forget()
{
    // Stop may still store a position, so the zeroing comes after it.
    Stop();
    m_selected.Reset();
    m_positionMs = m_lengthMs = 0;
    m_listener.onPosition();
}

void PreviewPlayer::SlideTo(int percent)
{
    m_positionMs = m_lengthMs * std::clamp(percent, 0, 100) / 100;
    m_seekTimer.SetTimer(kSeekTimer, kSeekDelayMs);
}

void PreviewPlayer::OnPlayPosition(LSoundTime position)
{
    if (position <= 0 || m_seekTimer.IsArmed(kSeekTimer))
        return;
    m_positionMs = position;
    m_listener.onPosition();
}

} // namespace tolvane
