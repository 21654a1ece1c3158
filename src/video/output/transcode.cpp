#include "video/output/transcode.h"

#include "audio/sources/sound_time.h"
#include "image/buffer/convert.h"

#include <chrono>

namespace tolvane {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kSoundLeadMs = 500; // by which the sound is ahead of the pictures
constexpr int kPullTimeoutMs = 100;
constexpr int kMostEmptyPulls = 300;
constexpr int kSoundWaitMs = 30;
constexpr int kLongestSoundWaitMs = 3000;
constexpr int64_t kRepeatDelayMs = 45;
constexpr auto kDisplayInterval = 100ms;

class Transcoder {
public:
    Transcoder(LTaskContext& task, TranscodeParams& params, bool positionOnLine0)
        : m_task(task), m_params(params), m_positionOnLine0(positionOnLine0),
          m_hasSound(params.audio.IsUsable() && !params.soundWriter->IsFailed()),
          m_samples(size_t(kSoundBlockFrames * params.audio->GetChannels()))
    {
        const int64_t length = params.source.GetLength();
        m_total = length <= 0 || (params.limitMs > 0 && params.limitMs < length) ? params.limitMs : length;
        m_isIndeterminate = m_total <= 0 || length == kUnknownVideoLength;
    }

    TaskResult Run()
    {
        if (m_isIndeterminate)
            m_task.StartIndeterminateProgress();
        else
            m_task.StopIndeterminateProgress();

        TaskResult result = PumpVideo();
        if (result == TaskResult::Done)
            result = DrainSound();
        if (result == TaskResult::Done)
            result = CloseWriters();

        if (m_isIndeterminate)
            m_task.StopIndeterminateProgress();
        else if (result == TaskResult::Done)
            m_task.SetProgress(1);
        return result;
    }

private:
    TaskResult PumpVideo()
    {
        LVideoFrame frame;
        for (int emptyPulls = 0; emptyPulls < kMostEmptyPulls && !m_task.IsCancelled();) {
            LSubTaskContext sourceTask(m_task, m_fraction, 0);
            if (m_params.source.GetFrame(sourceTask, frame, m_params.waitForFrames ? kWaitForever : kPullTimeoutMs)) {
                emptyPulls = 0;
                if (!WriteFrameAndSound(frame))
                    return WriterFailed();
                if (m_params.limitMs > 0 && m_videoTime >= m_params.limitMs)
                    break;
                continue;
            }
            if (m_params.source.IsFailed() || m_params.waitForFrames ||
                (m_params.stopAudioAtVideoEnd && SoundTime() >= m_params.source.GetLength()))
                break;

            // The sound flows on while a growing source catches up.
            const int64_t before = m_soundFrames;
            if (!WriteSoundUntil(SoundGoal(SoundTime())))
                return WriterFailed();
            emptyPulls = m_soundFrames > before ? 0 : emptyPulls + 1;
        }
        if (m_task.IsCancelled())
            return TaskResult::Cancelled;
        return m_params.source.IsFailed() ? TaskResult::Failed : TaskResult::Done;
    }

    bool WriteFrameAndSound(LVideoFrame& frame)
    {
        if (m_lastFrame.HasImage() && frame.GetTime() <= m_videoTime) {
            m_params.droppedFrame = true;
            return true;
        }
        m_videoTime = frame.GetTime();
        if (!WriteSoundUntil(SoundGoal(m_videoTime)))
            return false;

        LImageBuffer& image = frame.GetImage();
        if (const ImagePixelFormat wanted = m_params.writer.GetImageFormat().pixelFormat;
            image.GetPixelFormat() != wanted)
            image = ConvertImageTo(image, wanted);
        if (!m_params.writer.PutFrame(frame))
            return false;
        m_lastFrame.Swap(frame);

        if (const auto now = std::chrono::steady_clock::now(); now >= m_nextDisplay) {
            m_fraction = ShowVideoPosition(m_task, m_videoTime, m_total, m_positionOnLine0);
            m_nextDisplay = now + kDisplayInterval;
        }
        return true;
    }

    int64_t SoundTime() const { return FramesToMilliseconds(m_soundFrames, m_params.audio->GetSampleRate()); }
    int64_t VideoEnd() const { return m_videoTime + GetFrameTime(1, m_params.source.GetFrameRate()); }

    int64_t SoundGoal(int64_t time) const
    {
        const int64_t goal = time + kSoundLeadMs;
        if (!m_params.stopAudioAtVideoEnd)
            return goal;
        const int64_t length = m_params.source.GetLength();
        return std::min(goal, std::max(VideoEnd(), m_params.limitMs > 0 ? std::min(length, m_params.limitMs) : length));
    }

    // Writes as much of it as the source has. A source that fails counts as ended, and the video goes on.
    bool WriteSoundUntil(int64_t time)
    {
        const LSoundSource& sound = m_params.audio;
        const int64_t goal = MillisecondsToFrames(time, sound->GetSampleRate());
        while (m_hasSound && m_soundFrames < goal) {
            // Asked first: a source can come to its end while it works out a length that still holds some back.
            const bool isGrowing = sound.IsUsable() && sound->IsGrowing();
            const int64_t available = sound.IsUsable() ? sound->GetLength() - sound->GetPosition() : 0;
            if (available <= 0)
                return isGrowing || CloseSound();
            const int64_t frames = std::min({available, goal - m_soundFrames, kSoundBlockFrames});
            sound->Read(m_samples.data(), frames);
            if (!m_params.soundWriter->Write(m_samples.data(), frames))
                return false;
            m_soundFrames += frames;
        }
        return true;
    }

    bool CloseSound() { return !std::exchange(m_hasSound, false) || m_params.soundWriter->Close(); }

    TaskResult DrainSound()
    {
        const int64_t end = m_params.stopAudioAtVideoEnd ? VideoEnd() : INT64_MAX;
        // In steps of whole milliseconds, a rate such as 44100 may stop one short of the end.
        for (int waitedMs = 0; m_hasSound && SoundTime() < end - 1 && waitedMs < kLongestSoundWaitMs;) {
            const int64_t before = m_soundFrames;
            if (!WriteSoundUntil(std::min(end, SoundTime() + kSoundLeadMs)))
                return WriterFailed();
            waitedMs = m_soundFrames > before || !m_hasSound ? 0 : waitedMs + kSoundWaitMs;
            if (waitedMs > 0 ? m_task.WaitForStop(kSoundWaitMs) : m_task.IsCancelled())
                return TaskResult::Cancelled;
        }
        return TaskResult::Done;
    }

    TaskResult CloseWriters()
    {
        const bool soundClosed = CloseSound();
        if (m_params.repeatLastFrame && m_lastFrame.HasImage()) {
            m_lastFrame.SetTime(m_videoTime + kRepeatDelayMs);
            m_lastFrame.SetFlags(m_lastFrame.GetFlags() | LVideoFrame::kRepeatedLastFrame);
            m_params.writer.PutFrame(m_lastFrame);
        }
        return m_params.writer->Close() && soundClosed ? TaskResult::Done : WriterFailed();
    }

    TaskResult WriterFailed()
    {
        m_params.writerFailed = true;
        m_params.outOfMemory = m_params.writer.GetError() == VideoError::OutOfMemory;
        return TaskResult::Failed;
    }

    LTaskContext& m_task;
    TranscodeParams& m_params;

    bool m_positionOnLine0;
    int64_t m_total = 0;
    bool m_isIndeterminate = false;
    double m_fraction = 0;
    std::chrono::steady_clock::time_point m_nextDisplay;

    LVideoFrame m_lastFrame;
    int64_t m_videoTime = 0;

    bool m_hasSound; // and its writer is still open
    std::vector<float> m_samples;
    int64_t m_soundFrames = 0;
};

} // namespace

TaskResult TranscodeVideo(LTaskContext& task, TranscodeParams& params, std::string_view statusText,
                          bool positionOnLine0)
{
    task.SetStatusText(statusText.empty() ? "Converting video file..." : statusText);
    ShowVideoPosition(task, 0, 100, positionOnLine0);
    const TaskResult result = Transcoder(task, params, positionOnLine0).Run();

    params.position = params.writer.GetPosition();
    params.audio.Reset();
    params.soundWriter.Reset();
    params.source.Reset();
    params.writer.Reset();
    task.SetStatusText("", 1);
    return result;
}

double ShowVideoPosition(LTaskContext& task, int64_t positionMs, int64_t totalMs, bool onLine0)
{
    const int64_t seconds = positionMs / 1000;
    task.SetStatusText(FormatString("Video position:  %.2d:%.2d:%.2d.%.3d", seconds / 3600, seconds / 60 % 60,
                                    seconds % 60, positionMs % 1000),
                       onLine0 ? 0 : 1);
    if (totalMs == 0)
        return 0;
    const double fraction = std::min(double(positionMs) / double(totalMs), 1.0);
    task.SetProgress(fraction);
    return fraction;
}

} // namespace tolvane
