#include "audio/effects/sound_tasks.h"

#include "audio/effects/sound_effects.h"
#include "audio/sources/sample_conversion.h"
#include "base/clock.h"
#include "base/scope_exit.h"
#include "base/time_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

    int64_t Remaining() const { return m_source->GetLength() - m_source->GetPosition(); }

    std::span<const float> Next()
    {
        const int64_t frames = std::min(Remaining(), kSoundBlockFrames);
        m_source->Read(m_block.data(), frames);
        return {m_block.data(), static_cast<size_t>(frames * m_source->GetChannels())};
    }

    bool CopyNextTo(LSoundWriterBase& writer)
    {
        const std::span<const float> samples = Next();
        return m_source.IsUsable() && writer.Write(samples.data(), std::ssize(samples) / writer.GetChannels());
    }

private:
    LSoundSource m_source;
    std::vector<float> m_block;
};

LSoundSource FitToWriter(LSoundSource source, const LSoundWriterBase& writer)
{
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
    source->Seek(0);
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    if (!source.IsUsable())
        return TaskResult::Failed;

    if (atLargestGain)
        *atLargestGain = false;
    // The bottom step of integer sound lies one step beyond the top one: both are full scale, so that sound which
    // already reaches it is left bit for bit.
    if (peak > kIntegerAmplitude && peak <= 1.0f)
        peak = kIntegerAmplitude;
    if (peak > 0) {
        const bool onlyRoundingNoise = peak <= std::numeric_limits<float>::epsilon();
        const double largestGain = std::pow(10.0, kLargestNormalizeGainDb / 20);
        double gain = onlyRoundingNoise ? 0 : level * double{kIntegerAmplitude} / (peak * 100.0);
        if (gain > largestGain) {
            gain = largestGain;
            if (atLargestGain)
                *atLargestGain = true;
        }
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
            source->WaitForData(kGrowingSourceWaitMs);
        } else {
            return source.IsUsable() ? CloseWriter(*writer) : TaskResult::Failed;
        }
    }
    return TaskResult::Cancelled;
}

} // namespace tolvane
