/*
 * Runs long jobs on whole sources: measuring and raising the level, writing to a sink, and running
 * the files' own checks on several threads. The first two pull sound through a block reader whose
 * place is the source's own position, so a job seeks the source before it reads. What goes to a
 * writer is first converted to its format and then limited. Cancellation is asked for between
 * blocks, and a writer is closed only when the source has run out, so a cancelled or failed copy
 * returns without closing it.
 */
#include "audio/effects/sound_tasks.h"

#include "audio/effects/sound_effects.h"
#include "audio/sources/sample_conversion.h"
#include "base/clock.h"
#include "base/memory_shortage.h"
#include "base/scope_exit.h"
#include "base/system_info.h"
#include "base/thread.h"
#include "base/time_text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <list>
#include <numeric>
#include <vector>

namespace tolvane {
namespace {

constexpr int kBlocksPerProgressReport = 10;
constexpr int kStatusIntervalMs = 200;
constexpr int kGrowingSourceWaitMs = 150;
constexpr size_t kStatusNameLength = 45;

// Reads a source block by block.
class BlockReader {
public:
    explicit BlockReader(const LSoundSource& source)
        : m_source(source), m_block(kSoundBlockFrames * source->GetChannels())
    {}

    // Asks for the length anew at each call, so frames that a growing source has gained since
    // count too.
    int64_t Remaining() const { return m_source->GetLength() - m_source->GetPosition(); }

    // The span points into m_block and holds until the next call. The last block is short: with
    // 100 frames left it covers 100 frames.
    std::span<const float> Next()
    {
        const int64_t frames = std::min(Remaining(), kSoundBlockFrames);
        m_source->Read(m_block.data(), frames);
        return {m_block.data(), static_cast<size_t>(frames * m_source->GetChannels())};
    }

    bool CopyNextTo(LSoundWriterBase& writer)
    {
        // A failed read shows only in the state of the source, so that is asked after the read and
        // before the block goes out. The division turns samples into frames and is right only if
        // source and writer have the same channel count, which FitToWriter sees to.
        const std::span<const float> samples = Next();
        return m_source.IsUsable() && writer.Write(samples.data(), std::ssize(samples) / writer.GetChannels());
    }

private:
    LSoundSource m_source;
    std::vector<float> m_block;
};

LSoundSource FitToWriter(LSoundSource source, const LSoundWriterBase& writer)
{
    // The limiter comes last because resampling can overshoot the samples it was given; limiting
    // first would let those new peaks through.
    ConvertSoundFormat(writer.GetSampleRate(), writer.GetChannels(), source);
    return LLimiterEffect::Apply(source);
}

TaskResult CloseWriter(LSoundWriterBase& writer)
{
    return writer.Close() ? TaskResult::Done : TaskResult::Failed;
}

} // namespace

TaskResult NormalizeSoundSource(LTaskContext& task, int level, LSoundSource& source, bool* atLargestGain)
{
    if (!source.IsUsable())
        return TaskResult::Failed;
    if (level <= 0)
        return TaskResult::Done;
    task.SetStatusText("Normalizing, Please Wait...", 1);

    float peak = 0;
    source->Seek(0);
    for (BlockReader reader(source); reader.Remaining() > 0 && !task.IsCancelled();) {
        const std::span<const float> samples = reader.Next();
        peak = std::max(peak, FindPeak(samples.data(), samples.size()));
    }
    // An effect starts at the position of its inner source, so this rewind also puts the amplified
    // result at frame 0.
    source->Seek(0);
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    // A source that broke on the way has given only part of its peak, and a gain taken from that
    // could be too high.
    if (!source.IsUsable())
        return TaskResult::Failed;

    // The earlier returns, that for level 0 among them, leave the caller's value as it was.
    if (atLargestGain)
        *atLargestGain = false;
    // The bottom step of integer sound lies one step beyond the top one: both are full scale, so that sound which
    // already reaches it is left bit for bit.
    if (peak > kIntegerAmplitude && peak <= 1.0f)
        peak = kIntegerAmplitude;
    // Pure silence has no gain that could raise it; the source stays as it is, and the division
    // below never meets a zero.
    if (peak > 0) {
        const bool onlyRoundingNoise = peak <= std::numeric_limits<float>::epsilon();
        // 24 dB is a factor of 10^1.2, about 15.85.
        const double largestGain = std::pow(10.0, kLargestNormalizeGainDb / 20);
        // Level 50 with a peak of 0.25 gives a gain of about 2. Level 100 with a peak of 0.01
        // would give about 100 and is cut to 15.85. A peak no larger than the float epsilon gets
        // gain 0, which turns the noise into true silence.
        double gain = onlyRoundingNoise ? 0 : level * double{kIntegerAmplitude} / (peak * 100.0);
        if (gain > largestGain) {
            gain = largestGain;
            if (atLargestGain)
                *atLargestGain = true;
        }
        // At level 100 a peak of kIntegerAmplitude gives exactly 1, and the source then gets no
        // effect in front of it.
        if (gain != 1)
            source = LAmplifyEffect::Apply(source, static_cast<float>(gain));
    }
    return TaskResult::Done;
}

TaskResult WriteSoundToSink(LTaskContext& task, std::string_view title, LSoundSource source, LSoundWriter writer)
{
    task.SetStatusText(title, 0);
    task.SetStatusText("Please wait...", 1);
    task.SetProgress(0);
    if (task.IsCancelled())
        return TaskResult::Cancelled;

    source = FitToWriter(source, *writer);
    if (!source.IsUsable() || writer->IsFailed())
        return TaskResult::Failed;

    BlockReader reader(source);
    // This is 0 when nothing is left to read, but then the loop that divides by it does not run.
    const auto total = static_cast<double>(reader.Remaining());
    for (int64_t block = 0; reader.Remaining() > 0; ++block) {
        if (block % kBlocksPerProgressReport == 0) {
            task.SetProgress(1 - static_cast<double>(reader.Remaining()) / total);
            if (task.IsCancelled())
                return TaskResult::Cancelled;
        }
        if (!reader.CopyNextTo(*writer))
            return TaskResult::Failed;
    }
    task.SetProgress(1);
    return CloseWriter(*writer);
}

TaskResult CopySoundWithByteProgress(LTaskContext& task, std::string_view displayName, LSoundSource source,
                                     LSoundWriter writer)
{
    const std::string name = ShortenWithEllipsis(displayName, kStatusNameLength);
    task.SetStatusText(name, 0);
    task.SetStatusText("Please wait...", 1);

    source = FitToWriter(source, *writer);
    if (!source.IsUsable() || writer->IsFailed())
        return TaskResult::Failed;
    source->Seek(0);

    task.StartIndeterminateProgress();
    // Stops the progress display on every way out of the loop below, failures and cancellation
    // included.
    const ScopeExit stopProgress([&] { task.StopIndeterminateProgress(); });
    BlockReader reader(source);
    for (Deadline nextStatus(0); !task.IsCancelled();) {
        if (nextStatus.HasPassed()) {
            task.SetStatusText(FormatString("Read %s of %s", FormatTimeHms(source->GetPositionMs()), name), 0);
            nextStatus = Deadline(kStatusIntervalMs);
        }
        // Asked first: a source that stops growing after this has its last frames counted below.
        const bool growing = source->IsGrowing();
        if (reader.Remaining() > 0) {
            if (!reader.CopyNextTo(*writer))
                return TaskResult::Failed;
        } else if (growing) {
            // All that has arrived is written, but more may come. After the wait the loop asks
            // again for cancellation and for new frames.
            source->WaitForData(kGrowingSourceWaitMs);
        } else {
            // A source that breaks may also look finished, so its state decides whether the output
            // is closed as complete.
            return source.IsUsable() ? CloseWriter(*writer) : TaskResult::Failed;
        }
    }
    return TaskResult::Cancelled;
}

TaskResult CheckSoundFiles(LTaskContext& task, const std::vector<LSoundSource>& sources, size_t& failed)
{
    constexpr int kProgressIntervalMs = 100;
    // Progress goes by the length of each file, as its reading does.
    std::vector<double> lengths;
    // Each length counts as at least 1, so an empty file still has a share, and the total is at
    // least 1 even without files. With lengths 300 and 100, the first done and the second half
    // done, progress is 350 / 400.
    for (const LSoundSource& source : sources)
        lengths.push_back(double(std::max<int64_t>(source->GetLength(), 1)));
    const double total = std::max(std::accumulate(lengths.begin(), lengths.end(), 0.0), 1.0);

    // A file that no thread gets to keeps this value, so it cannot pass for a checked one.
    std::vector<SoundCheck> checks(sources.size(), SoundCheck::Cancelled);
    std::vector<std::atomic<double>> progress(sources.size());
    // Hands out the files: each increment gives one thread an index that no other gets, so the
    // threads write to separate elements of `checks` without a lock. The progress values are
    // atomic because the calling thread adds them up meanwhile.
    std::atomic<size_t> next = 0;
    MemoryShortage shortage;
    const auto check = [&](LTaskContext& context) {
        for (size_t index; (index = next++) < sources.size();) {
            LProgressRecordingContext recording(context, progress[index]);
            checks[index] = sources[index]->CheckWholeFile(recording);
            progress[index] = 1;
        }
    };
    // A thread that runs out of memory stops the others from taking more.
    const auto work = [&](LTaskContext& context) {
        if (!shortage.Catch([&] { check(context); }))
            next = sources.size();
    };
    // Declared after the data that the work refers to, so the threads are destroyed before it,
    // also on an early return. A list leaves the started ones in place as others are added.
    std::list<LThread> threads;
    // No more threads than files. Without files there are none, and the work then runs here, finds
    // nothing to do and the result is Done.
    const size_t wanted = std::min(size_t(std::max(GetProcessorCount(), 1)), sources.size());
    while (threads.size() < wanted) {
        if (!threads.emplace_back("sound check").Start(work)) {
            threads.pop_back(); // those that did start share the work
            break;
        }
    }
    if (threads.empty()) // where the system has no thread to give, the checks take longer
        work(task);

    // Waits for the threads in turn; one that has finished before its turn is ready at once.
    for (const LThread& thread : threads) {
        for (WaitResult wait;
             (wait = task.WaitForSignal(thread.FinishedSignal(), kProgressIntervalMs)) != WaitResult::Ready;) {
            if (wait == WaitResult::Stopped)
                return TaskResult::Cancelled; // the threads stop as they go
            double done = 0;
            for (size_t i = 0; i < sources.size(); ++i)
                done += progress[i] * lengths[i];
            task.SetProgress(done / total);
        }
    }
    threads.clear();
    // Must come before the results are read: files skipped for want of memory still stand as
    // Cancelled and would be reported so.
    shortage.PassOn();
    // A failure outranks a cancellation. The search goes by index, not by time: if file 3 fails
    // before file 1 does, `failed` is still 1.
    const auto found = std::ranges::find(checks, SoundCheck::Failed);
    if (found != checks.end()) {
        failed = size_t(found - checks.begin());
        return TaskResult::Failed;
    }
    return std::ranges::find(checks, SoundCheck::Cancelled) != checks.end() ? TaskResult::Cancelled : TaskResult::Done;
}

} // namespace tolvane
