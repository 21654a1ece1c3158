// The sample tables of an MP4 track (ISO/IEC 14496-12, 8.6 and 8.7): where each sample lies and when it plays.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane::mp4 {

// The tables as the file holds them.
struct SampleTableBoxes {
    struct TimeRun {
        uint32_t count;
        uint32_t delta;
    };
    struct OffsetRun {
        uint32_t count;
        int32_t offset;
    };
    struct ChunkRun {
        uint32_t firstChunk; // counted from 1
        uint32_t samplesPerChunk;
        uint32_t descriptionIndex;
    };

    std::vector<TimeRun> times;
    std::vector<OffsetRun> compositionOffsets;
    std::vector<ChunkRun> chunkRuns;
    std::vector<uint32_t> syncSamples; // counted from 1; none when every sample is a key frame
    std::vector<uint64_t> chunkOffsets;
    std::vector<uint32_t> sizes;
    uint32_t uniformSize = 0; // 0 when the sizes are listed
    uint32_t sampleCount = 0;

    // Which of the tables that place and time the samples were read whole, and whether a table was cut off.
    bool hasTimes = false;
    bool hasChunkRuns = false;
    bool hasSizes = false;
    bool hasChunkOffsets = false;
    bool hasCutTable = false;
};

// Whether the tables give every sample a place in the file and a time: each of them is there and whole, the runs of
// chunks begin at the first chunk and go forward, the chunks hold every sample and none of them lies at the start of
// the file, and the times reach every sample. An empty track needs its tables too, empty.
bool CanPlaceEverySample(const SampleTableBoxes& boxes);

// Consecutive samples that lie together in the file.
struct SampleExtent {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t sampleCount = 1;
};

// The tables with their runs summed up, so that any sample is found by bisection. Samples are counted from 0, and
// times are in the track's media timescale.
class SampleTable {
public:
    SampleTable() = default;
    explicit SampleTable(const SampleTableBoxes& boxes);

    uint32_t GetSampleCount() const { return m_sampleCount; }
    int64_t GetDuration() const { return m_duration; }
    // What all the samples take together in the file, in bytes.
    uint64_t GetTotalSize() const;

    // For uncompressed sound, `pcmFrameSize` makes the extent reach towards the end of the chunk; it is 0 otherwise.
    std::optional<SampleExtent> Locate(uint64_t sample, uint32_t pcmFrameSize) const;

    int64_t GetDecodeTime(uint64_t sample) const;
    int64_t GetPresentationTime(uint64_t sample) const;
    bool IsKeyFrame(uint64_t sample) const;

    // The first key frame that is not before the sample.
    std::optional<uint64_t> FindNextKeyFrame(uint64_t sample) const;

    // The sample from which decoding must start to show the given time.
    uint64_t FindStartSample(int64_t time) const;

    // The earliest presentation time that is not before the given one; none when every sample shows before it.
    std::optional<int64_t> FindFirstPresentationFrom(int64_t time) const;

private:
    struct Chunk {
        uint64_t firstSample;
        uint64_t offset;
        uint32_t sampleCount;
        uint32_t descriptionIndex;
    };
    struct TimeRun {
        uint64_t firstSample;
        int64_t startTime;
        uint32_t count;
        uint32_t delta;
    };
    struct OffsetRun {
        uint64_t firstSample;
        int32_t offset;
    };

    void IndexChunks(const SampleTableBoxes& boxes);
    void IndexTimes(const SampleTableBoxes& boxes);

    std::vector<Chunk> m_chunks;
    std::vector<TimeRun> m_times;
    std::vector<OffsetRun> m_compositionOffsets;
    std::vector<uint64_t> m_keyFrames;
    std::vector<uint64_t> m_bytesBefore; // one more than there are listed sizes
    uint32_t m_uniformSize = 0;
    uint32_t m_sampleCount = 0;
    int64_t m_duration = 0;
};

} // namespace tolvane::mp4
