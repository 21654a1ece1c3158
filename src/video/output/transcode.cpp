#include "video/output/transcode.h"

#include "audio/sources/sound_time.h"
#include "base/memory_shortage.h"
#include "base/system_info.h"
#include "base/thread.h"
#include "image/buffer/convert.h"

#include <chrono>
#include <condition_variable>
#include <deque>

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

// One pull from the source, with what the source said of itself right after it.
struct Pull {
    bool gotFrame = false;
    LVideoFrame frame;
    bool sourceFailed = false;
    int64_t sourceLength = 0;
};

// Decodes and filters on a thread of its own, a frame ahead of the encoding, so that the two work side by side.
// The source is used by that thread alone until it is stopped. Frames travel without a copy.
// On a single processor nothing works side by side, and a frame is pulled only once it is asked for.
class ReadAhead {
public:
    ReadAhead(const LVideoSource& source, int timeoutMs, bool endsOnEmptyPull)
        : m_source(source), m_timeoutMs(timeoutMs), m_endsOnEmptyPull(endsOnEmptyPull)
    {
        m_started = m_ready.IsValid() && m_thread.Start([this](LThread& thread) { Work(thread); });
    }

    ~ReadAhead()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_stopping = true;
        }
        m_turn.notify_all();
        m_thread.Stop();
    }

    // False when the task was cancelled first. Where the decoding ran out of memory, throws std::bad_alloc as the
    // caller's own allocation would.
    bool Take(LTaskContext& task, Pull& pull)
    {
        if (!m_started) {
            pull.sourceFailed = true; // nothing could read it
            return true;
        }
        {
            const std::scoped_lock lock(m_mutex);
            ++m_asked;
        }
        m_turn.notify_one();
        // Waited for here, not through the task, whose waits also see to its window and come back later.
        while (!m_ready.Wait(kCancelCheckMs)) {
            if (task.IsCancelled())
                return false;
        }
        m_shortage.PassOn();
        const std::scoped_lock lock(m_mutex);
        pull = std::move(m_pulls.front());
        m_pulls.pop_front();
        if (m_pulls.empty())
            m_ready.Reset();
        return true;
    }

private:
    // One lets the two work side by side; more would hold more memory and gain nothing on average.
    const size_t m_framesAhead = GetProcessorCount() > 1 ? 1 : 0;
    static constexpr int kCancelCheckMs = 20;

    void Work(LThread& thread)
    {
        // A failed allocation ends the pulls, and the caller fails for it as it takes the next.
        if (!m_shortage.Catch([&] { PullFrames(thread); }))
            m_ready.Set();
    }

    // Each pull waits for its turn first: a frame made before it is due would be one more held.
    void PullFrames(LThread& thread)
    {
        for (bool more = true; more;) {
            if (!WaitForTurn())
                return;
            Pull pull;
            pull.gotFrame = m_source.GetFrame(thread, pull.frame, m_timeoutMs);
            pull.sourceFailed = m_source.IsFailed();
            pull.sourceLength = m_source.GetLength();
            more = pull.gotFrame || !(pull.sourceFailed || m_endsOnEmptyPull);
            const std::scoped_lock lock(m_mutex);
            if (m_stopping)
                return;
            m_pulls.push_back(std::move(pull));
            m_ready.Set();
        }
    }

    // False when the pulls are to stop.
    bool WaitForTurn()
    {
        std::unique_lock lock(m_mutex);
        m_turn.wait(lock, [&] { return m_stopping || m_pulled < m_asked + m_framesAhead; });
        ++m_pulled;
        return !m_stopping;
    }

    const LVideoSource& m_source;
    const int m_timeoutMs;
    const bool m_endsOnEmptyPull;
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::deque<Pull> m_pulls;
    size_t m_asked = 0;  // takes begun
    size_t m_pulled = 0; // pulls begun
    bool m_stopping = false;
    bool m_started = false;
    MemoryShortage m_shortage;
    LSignalObject m_ready; // while a pull waits to be taken
    LThread m_thread{"video frames"};
};

class Transcoder {
public:
    Transcoder(LTaskContext& task, TranscodeParams& params, bool positionOnLine0)
        : m_task(task), m_params(params), m_positionOnLine0(positionOnLine0), m_frameRate(params.source.GetFrameRate()),
          m_sourceLength(params.source.GetLength()),
          m_hasSound(params.audio.IsUsable() && !params.soundWriter->IsFailed()),
          m_soundWasUsable(params.audio.IsUsable()), m_samples(size_t(kSoundBlockFrames * params.audio->GetChannels()))
    {
        const int64_t length = m_sourceLength;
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
        if (result == TaskResult::Done && IsSoundCutShort())
            result = TaskResult::Failed;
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
        ReadAhead frames(m_params.source, m_params.waitForFrames ? kWaitForever : kPullTimeoutMs,
                         m_params.waitForFrames);
        Pull pull;
        for (int emptyPulls = 0; emptyPulls < kMostEmptyPulls && !m_task.IsCancelled();) {
            if (!frames.Take(m_task, pull))
                break;
            m_sourceLength = pull.sourceLength;
            m_sourceFailed = pull.sourceFailed;
            if (pull.gotFrame) {
                emptyPulls = 0;
                if (!WriteFrameAndSound(pull.frame))
                    return WriterFailed();
                // The writer keeps what it needs of the pixels, and the next frame is not to wait beside this one.
                pull.frame.Reset();
                if (IsSoundCutShort())
                    return TaskResult::Failed;
                if (m_params.limitMs > 0 && m_videoTime >= m_params.limitMs)
                    break;
                continue;
            }
            if (m_sourceFailed || m_params.waitForFrames ||
                (m_params.stopAudioAtVideoEnd && SoundTime() >= m_sourceLength))
                break;

            // The sound flows on while a growing source catches up.
            const int64_t before = m_soundFrames;
            if (!WriteSoundUntil(SoundGoal(SoundTime())))
                return WriterFailed();
            emptyPulls = m_soundFrames > before ? 0 : emptyPulls + 1;
        }
        if (m_task.IsCancelled())
            return TaskResult::Cancelled;
        return m_sourceFailed ? TaskResult::Failed : TaskResult::Done;
    }

    bool WriteFrameAndSound(LVideoFrame& frame)
    {
        if (m_wroteFrame && frame.GetTime() <= m_videoTime) {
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
        m_wroteFrame = true;
        if (m_params.repeatLastFrame)
            m_lastFrame.Swap(frame);

        if (const auto now = std::chrono::steady_clock::now(); now >= m_nextDisplay) {
            m_fraction = ShowVideoPosition(m_task, m_videoTime, m_total, m_positionOnLine0);
            m_nextDisplay = now + kDisplayInterval;
        }
        return true;
    }

    // Sound that is lost from some point on spoils the title as much as pictures would, though the video could go on.
    bool IsSoundCutShort() const { return m_soundWasUsable && m_params.audio->GetState() == SoundState::Corrupt; }

    int64_t SoundTime() const { return FramesToMilliseconds(m_soundFrames, m_params.audio->GetSampleRate()); }
    int64_t VideoEnd() const { return m_videoTime + GetFrameTime(1, m_frameRate); }

    int64_t SoundGoal(int64_t time) const
    {
        const int64_t goal = time + kSoundLeadMs;
        if (!m_params.stopAudioAtVideoEnd)
            return goal;
        const int64_t length = m_sourceLength;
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

    bool m_wroteFrame = false;
    LVideoFrame m_lastFrame; // where it is to be repeated
    int64_t m_videoTime = 0;
    // Of the source, as its last pull left it: the source is read on a thread of its own.
    const double m_frameRate;
    int64_t m_sourceLength;
    bool m_sourceFailed = false;

    bool m_hasSound; // and its writer is still open
    const bool m_soundWasUsable;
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
    params.lostPictureMs = params.source->GetLostMs();
    params.audio->Query(SoundQuery::LostMilliseconds, params.lostSoundMs);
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
