/*
 * Sums the raw tables of a track into indexes that tell where a sample lies, when it plays and
 * where decoding must start. CanPlaceEverySample judges the raw tables and stands apart from the
 * class. The constructor turns runs of chunks, times and offsets into lists ordered by first
 * sample, and FindRun bisects these for lookups by sample. A presentation time is the decode time
 * plus the offset of the sample's run, and the searches by time build on that. The lookups change
 * nothing, so they may come in any order.
 */
#include "video/input/mp4/mp4_sample_table.h"

#include <algorithm>

namespace tolvane::mp4 {
namespace {

constexpr uint64_t kMostPcmFramesPerExtent = 65536;

// Centuries at any timescale in use, and small enough to be scaled to milliseconds without overflow.
constexpr uint64_t kLongestDuration = uint64_t(1) << 52;

// Far more samples than a track can have, and small enough to be added to any count of them.
constexpr uint64_t kMostCounted = uint64_t(1) << 62;

// The last run that starts at or before the sample.
template <class Run>
const Run* FindRun(const std::vector<Run>& runs, uint64_t sample)
{
    // The runs must be in order of firstSample. Where runs share a first sample, the last one
    // wins, which passes over runs without samples: with runs at 0, 10 and 10, sample 9 gives the
    // first and sample 10 the third.
    const auto after =
        std::partition_point(runs.begin(), runs.end(), [&](const Run& run) { return run.firstSample <= sample; });
    return after == runs.begin() ? nullptr : &after[-1];
}

} // namespace

bool CanPlaceEverySample(const SampleTableBoxes& boxes)
{
    if (!boxes.hasTimes || !boxes.hasChunkRuns || !boxes.hasSizes || !boxes.hasChunkOffsets || boxes.hasCutTable)
        return false;

    // Runs that name chunks past the last one place nothing, as a writer may leave them.
    const std::vector<SampleTableBoxes::ChunkRun>& runs = boxes.chunkRuns;
    const uint64_t chunkEnd = uint64_t(boxes.chunkOffsets.size()) + 1;
    uint64_t placed = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const uint64_t first = runs[i].firstChunk;
        if (i == 0 ? first != 1 : first <= runs[i - 1].firstChunk)
            return false;
        // A run reaches to the first chunk of the next one. With 5 chunks, runs at chunks 1 and 4
        // cover 1 to 3 and 4 to 5; at 2 and 10 samples per chunk they place 6 + 20 = 26 samples.
        const uint64_t end = std::min<uint64_t>(i + 1 < runs.size() ? runs[i + 1].firstChunk : chunkEnd, chunkEnd);
        if (first >= end)
            continue;
        if (runs[i].descriptionIndex == 0)
            return false;
        // Both terms are capped at 2^62, so the sum stays within 2^63 and cannot wrap.
        placed = std::min(placed + std::min((end - first) * runs[i].samplesPerChunk, kMostCounted), kMostCounted);
    }
    if (placed < boxes.sampleCount)
        return false;
    if (boxes.sampleCount > 0 && std::ranges::find(boxes.chunkOffsets, 0) != boxes.chunkOffsets.end())
        return false;

    uint64_t timed = 0;
    for (const SampleTableBoxes::TimeRun& run : boxes.times)
        timed += run.count;
    return timed >= boxes.sampleCount;
}

// The tables are not checked here, so the indexes may end before the last sample; Locate then
// gives nothing for the samples they don't reach.
SampleTable::SampleTable(const SampleTableBoxes& boxes)
    : m_uniformSize(boxes.uniformSize), m_sampleCount(boxes.sampleCount)
{
    IndexChunks(boxes);
    IndexTimes(boxes);

    // Entry i is the sum of the sizes before sample i: sizes 10, 20 and 30 give 0, 10, 30, 60, and
    // sample 1 takes 30 - 10 = 20 bytes.
    m_bytesBefore.reserve(boxes.sizes.size() + 1);
    m_bytesBefore.push_back(0);
    for (const uint32_t size : boxes.sizes)
        m_bytesBefore.push_back(m_bytesBefore.back() + size);

    // The file counts from 1. A 0 would wrap to the highest 32-bit number, so it is dropped.
    for (const uint32_t number : boxes.syncSamples)
        if (number > 0)
            m_keyFrames.push_back(number - 1);
    // The binary searches for key frames need them in order.
    std::sort(m_keyFrames.begin(), m_keyFrames.end());
}

void SampleTable::IndexChunks(const SampleTableBoxes& boxes)
{
    // Chunk 0 would read before the start of chunkOffsets.
    if (boxes.chunkRuns.empty() || boxes.chunkRuns.front().firstChunk == 0)
        return;
    auto run = boxes.chunkRuns.begin();
    uint64_t firstSample = 0;
    for (size_t number = run->firstChunk; number <= boxes.chunkOffsets.size(); ++number) {
        if (run + 1 != boxes.chunkRuns.end() && run[1].firstChunk == number)
            ++run;
        m_chunks.push_back({firstSample, boxes.chunkOffsets[number - 1], run->samplesPerChunk, run->descriptionIndex});
        firstSample += run->samplesPerChunk;
    }
}

void SampleTable::IndexTimes(const SampleTableBoxes& boxes)
{
    uint64_t sample = 0;
    for (const auto& run : boxes.times) {
        const uint64_t duration = uint64_t(run.count) * run.delta;
        // Comparing with what is left of the limit avoids a sum that could overflow. The runs from
        // here on are dropped, and the duration covers only those before.
        if (duration > kLongestDuration - m_duration)
            break;
        m_times.push_back({sample, m_duration, run.count, run.delta});
        sample += run.count;
        m_duration += int64_t(duration);
    }

    sample = 0;
    for (const auto& run : boxes.compositionOffsets) {
        m_compositionOffsets.push_back({sample, run.offset});
        sample += run.count;
    }
    // A closing run without offset keeps the last listed offset from reaching samples after the
    // table. With no table at all it starts at sample 0 and is the one run that
    // FindFirstPresentationFrom searches.
    m_compositionOffsets.push_back({sample, 0});
}

uint64_t SampleTable::GetTotalSize() const
{
    if (m_uniformSize != 0)
        return uint64_t(m_uniformSize) * m_sampleCount;
    return m_bytesBefore.empty() ? 0 : m_bytesBefore.back();
}

std::optional<SampleExtent> SampleTable::Locate(uint64_t sample, uint32_t pcmFrameSize) const
{
    const Chunk* chunk = FindRun(m_chunks, sample);
    if (!chunk || chunk->descriptionIndex == 0)
        return std::nullopt;
    const uint64_t inChunk = sample - chunk->firstSample;
    if (inChunk >= chunk->sampleCount)
        return std::nullopt;

    // QuickTime gives the samples of uncompressed sound a nominal size of 1.
    if (m_uniformSize != 0 && pcmFrameSize >= m_uniformSize) {
        // With 4-byte frames and a chunk of 100 samples at 1000, sample 10 gives offset 1040, 90
        // frames and 360 bytes.
        const uint64_t frames = std::min(chunk->sampleCount - inChunk, kMostPcmFramesPerExtent);
        return SampleExtent{chunk->offset + inChunk * pcmFrameSize, frames * pcmFrameSize, frames};
    }
    if (m_uniformSize != 0)
        return SampleExtent{chunk->offset + inChunk * m_uniformSize, m_uniformSize};

    if (sample + 1 >= m_bytesBefore.size())
        return std::nullopt;
    // Samples of a chunk lie back to back, so the bytes before the chunk's first sample are taken
    // off. With sizes 10, 20 and 30 and a chunk at 500 that starts with sample 1, sample 2 lies at
    // 500 + 30 - 10 = 520.
    const uint64_t offset = chunk->offset + m_bytesBefore[sample] - m_bytesBefore[chunk->firstSample];
    if (offset == 0)
        return std::nullopt;
    return SampleExtent{offset, m_bytesBefore[sample + 1] - m_bytesBefore[sample]};
}

int64_t SampleTable::GetDecodeTime(uint64_t sample) const
{
    const TimeRun* run = FindRun(m_times, sample);
    if (!run)
        return 0;
    // The count is the limit, so samples after the last run get the time at which it ends: a run
    // from sample 3 at time 3000 with 2 samples of 500 gives 4000 for sample 9.
    return run->startTime + int64_t(std::min<uint64_t>(sample - run->firstSample, run->count) * run->delta);
}

int64_t SampleTable::GetPresentationTime(uint64_t sample) const
{
    const OffsetRun* run = FindRun(m_compositionOffsets, sample);
    return GetDecodeTime(sample) + (run ? run->offset : 0);
}

bool SampleTable::IsKeyFrame(uint64_t sample) const
{
    return m_keyFrames.empty() || std::binary_search(m_keyFrames.begin(), m_keyFrames.end(), sample);
}

std::optional<uint64_t> SampleTable::FindNextKeyFrame(uint64_t sample) const
{
    if (m_keyFrames.empty())
        return sample < m_sampleCount ? std::optional(sample) : std::nullopt;
    const auto next = std::lower_bound(m_keyFrames.begin(), m_keyFrames.end(), sample);
    return next != m_keyFrames.end() ? std::optional(*next) : std::nullopt;
}

uint64_t SampleTable::FindStartSample(int64_t time) const
{
    time = std::max<int64_t>(time, 0);
    if (!m_keyFrames.empty()) {
        // Offsets may put presentation times out of order, so the key frames are walked and not
        // bisected. With key frames shown at 0, 3000 and 6000, time 4500 gives the second. If even
        // the first shows later, it is taken all the same.
        const auto later = std::find_if(m_keyFrames.begin(), m_keyFrames.end(),
                                        [&](uint64_t sample) { return GetPresentationTime(sample) > time; });
        return later == m_keyFrames.begin() ? *later : later[-1];
    }
    // From the end on, the answer is one past the last timed sample. A duration of 0 ends here
    // too, so m_times is not empty below.
    if (time >= m_duration)
        return m_times.empty() ? 0 : m_times.back().firstSample + m_times.back().count;
    // The last run that starts by this time must also end after it, as the time is before the
    // duration. Its delta is therefore not 0 in the division.
    const TimeRun& run = std::partition_point(m_times.begin(), m_times.end(),
                                              [&](const TimeRun& each) { return each.startTime <= time; })[-1];
    return run.firstSample + uint64_t(time - run.startTime) / run.delta;
}

// Decode times never fall, so within the samples of one composition offset neither do presentation times: each
// such run is searched by bisection.
std::optional<int64_t> SampleTable::FindFirstPresentationFrom(int64_t time) const
{
    std::optional<int64_t> earliest;
    for (size_t i = 0; i < m_compositionOffsets.size(); ++i) {
        const OffsetRun& run = m_compositionOffsets[i];
        const uint64_t end = std::min<uint64_t>(
            i + 1 < m_compositionOffsets.size() ? m_compositionOffsets[i + 1].firstSample : m_sampleCount,
            m_sampleCount);
        // A run that starts at or past the sample count has nothing to search; the maximum keeps
        // the range from being reversed.
        uint64_t first = run.firstSample, last = std::max(end, first);
        while (first < last) {
            const uint64_t middle = first + (last - first) / 2;
            if (GetDecodeTime(middle) + run.offset >= time)
                last = middle;
            else
                first = middle + 1;
        }
        // A later run can show earlier, so all runs are compared. With decode times 0 and 100 and
        // offsets 200 and 0, a search from 50 finds 200 in the first run and 100 in the second.
        if (first < end)
            earliest = std::min(GetDecodeTime(first) + run.offset, earliest.value_or(INT64_MAX));
    }
    return earliest;
}

} // namespace tolvane::mp4
