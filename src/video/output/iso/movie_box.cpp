/*
 * Turns the samples recorded for each track into the moov box that lets a player find and time
 * them. MakeMovieBox gives an empty buffer to WriteMoov, which makes a TrackWriter for each track
 * that has samples, asks them when the movie ends, writes the movie header and then has each
 * writer add its trak box. The sample tables rest on two helpers, one that joins neighbouring
 * samples into chunks and one that folds equal values into runs. An IsoBox patches in its size
 * when it is destroyed, so the scope of its declaration decides what lies inside it.
 */
#include "video/output/iso/movie_box.h"

#include "video/output/iso/sample_entry.h"

namespace tolvane {
namespace {

constexpr int kMovieTimeScale = 1000;
constexpr uint32_t kOne16Dot16 = 0x10000;
constexpr uint16_t kFullVolume = 0x100;
constexpr uint64_t kLargestChunkBytes = 0xFFFFF;

// Boxes with times have them in 32 bits in version 0, and in 64 in version 1.
struct TimeFields {
    // INT32_MAX itself already selects the 64-bit fields. One version governs all times of a box,
    // so the caller passes the largest of them.
    explicit TimeFields(int64_t largest) : version(largest >= INT32_MAX ? 1 : 0), size(version == 1 ? 8 : 4) {}

    int version;
    size_t size;
};

struct Run {
    uint32_t count;
    int64_t value;
};

struct Chunk {
    uint64_t offset;
    uint64_t bytes;
    uint32_t samples;
};

void WriteIdentityMatrix(ByteWriter& out)
{
    for (const uint32_t term : {kOne16Dot16, 0U, 0U, 0U, kOne16Dot16, 0U, 0U, 0U, 0x4000'0000U})
        out.U32Be(term);
}

void WriteMvhd(ByteWriter& out, int64_t durationMs, size_t nextTrackId)
{
    const TimeFields time(durationMs);
    const IsoBox mvhd(out, "mvhd", time.version);
    out.Zeros(2 * time.size); // creation and modification
    out.U32Be(kMovieTimeScale);
    out.BigEndian(durationMs, time.size);
    out.U32Be(kOne16Dot16); // rate
    out.U16Be(kFullVolume);
    out.Zeros(10);
    WriteIdentityMatrix(out);
    out.Zeros(24);
    out.U32Be(nextTrackId);
}

// Samples that lie back to back in the file.
std::vector<Chunk> FindChunks(std::span<const LIsoMediaSample> samples)
{
    std::vector<Chunk> chunks;
    for (const LIsoMediaSample& sample : samples) {
        // A gap, such as samples of the other track in between, or the size limit starts a new
        // chunk. Adjoining samples of 600000 and 500000 bytes would make 1100000, more than
        // 1048575, and so become two chunks. A sample above the limit gets a chunk to itself.
        if (chunks.empty() || chunks.back().offset + chunks.back().bytes != sample.offset ||
            chunks.back().bytes + sample.size > kLargestChunkBytes)
            chunks.push_back({sample.offset, 0, 0});
        chunks.back().bytes += sample.size;
        ++chunks.back().samples;
    }
    return chunks;
}

// Run-length coding: the values 5, 5, 7 give the runs {2, 5} and {1, 7}. A count of 0 gives no
// runs.
template <typename ValueAt>
std::vector<Run> FindRuns(size_t count, ValueAt valueAt)
{
    std::vector<Run> runs;
    for (size_t i = 0; i < count; ++i) {
        const int64_t value = valueAt(i);
        if (runs.empty() || runs.back().value != value)
            runs.push_back({0, value});
        ++runs.back().count;
    }
    return runs;
}

void WriteRuns(ByteWriter& out, std::string_view type, std::span<const Run> runs)
{
    const IsoBox box(out, type, 0);
    out.U32Be(runs.size());
    for (const Run& run : runs) {
        out.U32Be(run.count);
        out.U32Be(run.value);
    }
}

// Keeps references to the output and the track, which must both outlive it. The track must have a
// sample, because the methods use front and back without asking.
class TrackWriter {
public:
    TrackWriter(ByteWriter& out, const LIsoMediaTrack& track, int id, IsoMediaFlavor flavor,
                std::optional<int64_t> durationMs)
        : m_out(out), m_track(track), m_samples(track.samples), m_id(id), m_flavor(flavor), m_givenMs(durationMs)
    {}

    // A late start moves the end, since the edit list puts an empty stretch before the media: a
    // start of 40 ms and a duration of 1000 ms end at 1040.
    int64_t EndMs() const { return m_givenMs.value_or(std::max<int64_t>(StartMs(), 0) + DurationMs()); }

    void WriteTrak()
    {
        const IsoBox trak(m_out, "trak");
        WriteTkhd();
        WriteEdts();
        const IsoBox mdia(m_out, "mdia");
        WriteMdhd();
        WriteHdlr();
        const IsoBox minf(m_out, "minf");
        m_track.isAudio ? WriteSmhd() : WriteVmhd();
        WriteDinf();
        WriteStbl();
    }

private:
    // Rounds down on both sides of zero: in a time scale of 30000, 1001 gives 33 and -1001 gives
    // -34.
    int64_t StartMs() const
    {
        const int64_t scaled = m_samples.front().PresentationTime() * kMovieTimeScale;
        return scaled >= 0 ? scaled / m_track.timeScale : -DivideRoundingUp(-scaled, m_track.timeScale);
    }

    int64_t DurationMs() const
    {
        return m_givenMs.value_or(DivideRoundingUp(m_track.duration * kMovieTimeScale, m_track.timeScale));
    }

    void WriteTkhd()
    {
        constexpr uint32_t kEnabledAndInMovie = 3;
        const TimeFields time(EndMs());
        const IsoBox tkhd(m_out, "tkhd", time.version, kEnabledAndInMovie);
        m_out.Zeros(2 * time.size); // creation and modification
        m_out.U32Be(m_id);
        m_out.Zeros(4);
        m_out.BigEndian(EndMs(), time.size);
        m_out.Zeros(8);
        m_out.U16Be(0);                       // layer
        m_out.U16Be(m_track.isAudio ? 1 : 0); // alternate group
        m_out.U16Be(m_track.isAudio ? kFullVolume : 0);
        m_out.Zeros(2);
        WriteIdentityMatrix(m_out);
        m_out.U32Be(m_track.pictureSize.width * kOne16Dot16);
        m_out.U32Be(m_track.pictureSize.height * kOne16Dot16);
    }

    // The media's own clock starts at 0 with the first sample, whatever its decodingTime, because
    // stts stores nothing but differences. The edits map that clock to the movie's.
    void WriteEdts()
    {
        constexpr int64_t kEmptyEdit = -1;
        const int64_t start = StartMs();
        const TimeFields time(std::max(start, DurationMs()));
        const auto writeEdit = [&](int64_t durationMs, int64_t mediaTime) {
            m_out.BigEndian(durationMs, time.size);
            m_out.BigEndian(mediaTime, time.size);
            m_out.U32Be(kOne16Dot16); // rate
        };

        const IsoBox edts(m_out, "edts");
        const IsoBox elst(m_out, "elst", time.version);
        m_out.U32Be(start > 0 ? 2 : 1);
        if (start > 0) {
            writeEdit(start, kEmptyEdit);
            writeEdit(DurationMs(), m_samples.front().compositionOffset);
        } else {
            // Media before movie time 0 is skipped. Sound at 48000 Hz with a first decodingTime of
            // -1024 and no offset starts at -22 ms: the edit begins at media time 1024, and a
            // duration of 1000 ms shrinks to 978.
            writeEdit(DurationMs() + start, std::max<int64_t>(-m_samples.front().decodingTime, 0));
        }
    }

    void WriteMdhd()
    {
        constexpr uint16_t kUndeterminedLanguage = 0x55C4;
        const int64_t duration =
            m_givenMs ? DivideRoundingUp(*m_givenMs * m_track.timeScale, kMovieTimeScale) : m_track.duration;
        const TimeFields time(duration);
        const IsoBox mdhd(m_out, "mdhd", time.version);
        m_out.Zeros(2 * time.size); // creation and modification
        m_out.U32Be(m_track.timeScale);
        m_out.BigEndian(duration, time.size);
        m_out.U16Be(kUndeterminedLanguage);
        m_out.Zeros(2);
    }

    void WriteHdlr()
    {
        const IsoBox hdlr(m_out, "hdlr", 0);
        m_out.PaddedText(m_flavor == IsoMediaFlavor::QuickTime ? "mhlr" : "", 4);
        m_out.Text(m_track.isAudio ? "soun" : "vide");
        m_out.Zeros(12);
        m_out.Text(m_track.isAudio ? "SoundHandler" : "VideoHandler");
        m_out.U8(0);
    }

    void WriteVmhd()
    {
        const IsoBox vmhd(m_out, "vmhd", 0, 1);
        m_out.Zeros(8); // graphics mode and its colour
    }

    void WriteSmhd()
    {
        const IsoBox smhd(m_out, "smhd", 0);
        m_out.Zeros(4); // balance
    }

    void WriteDinf()
    {
        constexpr uint32_t kInThisFile = 1;
        const IsoBox dinf(m_out, "dinf");
        const IsoBox dref(m_out, "dref", 0);
        m_out.U32Be(1);
        const IsoBox url(m_out, "url ", 0, kInThisFile);
    }

    void WriteStbl()
    {
        // The stsc box and the chunk offsets must describe the same chunks, so both get this list.
        const std::vector<Chunk> chunks = FindChunks(m_samples);
        const IsoBox stbl(m_out, "stbl");
        WriteStsd(m_out, m_track, m_id, m_flavor);
        WriteStts();
        WriteSyncSamples();
        WriteCtts();
        WriteStsc(chunks);
        WriteStsz();
        WriteChunkOffsets(chunks);
    }

    void WriteStts()
    {
        // A sample lasts until the next is decoded; the last one takes the track's sampleDuration.
        // Decoding times of 0, 1001 and 2002 with a sampleDuration of 1001 give one run of 3.
        const auto durationAt = [&](size_t i) -> int64_t {
            return i + 1 < m_samples.size() ? m_samples[i + 1].decodingTime - m_samples[i].decodingTime
                                            : m_track.sampleDuration;
        };
        WriteRuns(m_out, "stts", FindRuns(m_samples.size(), durationAt));
    }

    void WriteSyncSamples()
    {
        // A reader takes a missing stss to mean that every sample is a sync sample, so a track of
        // nothing else needs no list.
        const auto count = size_t(std::ranges::count(m_samples, true, &LIsoMediaSample::isSync));
        if (m_track.isAudio || count == 0 || count == m_samples.size())
            return;
        const IsoBox stss(m_out, "stss", 0);
        m_out.U32Be(count);
        for (size_t i = 0; i < m_samples.size(); ++i) {
            if (m_samples[i].isSync)
                m_out.U32Be(i + 1);
        }
    }

    void WriteCtts()
    {
        const auto runs = FindRuns(m_samples.size(), [&](size_t i) { return m_samples[i].compositionOffset; });
        // Without this box the offsets count as 0, so a single run of 0 can be left out.
        if (runs.size() > 1 || runs.front().value != 0)
            WriteRuns(m_out, "ctts", runs);
    }

    void WriteStsc(std::span<const Chunk> chunks)
    {
        // An entry holds until the first chunk of the next one. Chunks of 4, 4 and 3 samples give
        // the entries (1, 4) and (3, 3).
        const auto runs = FindRuns(chunks.size(), [&](size_t i) { return chunks[i].samples; });
        const IsoBox stsc(m_out, "stsc", 0);
        m_out.U32Be(runs.size());
        uint32_t firstChunk = 1;
        for (const Run& run : runs) {
            m_out.U32Be(firstChunk);
            m_out.U32Be(run.value);
            m_out.U32Be(1); // sample description
            firstChunk += run.count;
        }
    }

    void WriteStsz()
    {
        const bool allAlike =
            size_t(std::ranges::count(m_samples, m_samples.front().size, &LIsoMediaSample::size)) == m_samples.size();
        const IsoBox stsz(m_out, "stsz", 0);
        // A size other than 0 here stands for the whole table; 0 announces one size for each
        // sample.
        m_out.U32Be(allAlike ? m_samples.front().size : 0);
        m_out.U32Be(m_samples.size());
        if (allAlike)
            return;
        for (const LIsoMediaSample& sample : m_samples)
            m_out.U32Be(sample.size);
    }

    void WriteChunkOffsets(std::span<const Chunk> chunks)
    {
        // Samples are appended to the file, so the last has the highest offset and no chunk starts
        // beyond it.
        const bool isWide = m_samples.back().offset > UINT32_MAX;
        const IsoBox box(m_out, isWide ? "co64" : "stco", 0);
        m_out.U32Be(chunks.size());
        for (const Chunk& chunk : chunks)
            m_out.BigEndian(chunk.offset, isWide ? 8 : 4);
    }

    ByteWriter& m_out;
    const LIsoMediaTrack& m_track;
    std::span<const LIsoMediaSample> m_samples;
    int m_id;
    IsoMediaFlavor m_flavor;
    // When set, it replaces the durations in the headers and edits, while stts keeps the measured
    // ones.
    std::optional<int64_t> m_givenMs;
};

void WriteMoov(ByteWriter& out, std::span<const LIsoMediaTrack> tracks, IsoMediaFlavor flavor,
               std::optional<int64_t> durationMs)
{
    // The mvhd box comes first but needs the latest end of the tracks, so the writers are made
    // before anything is written.
    std::vector<TrackWriter> writers;
    int64_t endMs = durationMs.value_or(0);
    for (int index = 0; index < std::ssize(tracks); ++index) {
        // An id is the index plus 1, even if an earlier track is left out: when just the second of
        // two has samples, it is track 2 and the next free id is 3.
        if (!tracks[index].samples.empty())
            endMs = std::max(endMs, writers.emplace_back(out, tracks[index], index + 1, flavor, durationMs).EndMs());
    }

    const IsoBox moov(out, "moov");
    if (endMs > 0)
        WriteMvhd(out, endMs, tracks.size() + 1);
    for (TrackWriter& writer : writers)
        writer.WriteTrak();
}

} // namespace

LByteBuffer MakeMovieBox(std::span<const LIsoMediaTrack> tracks, IsoMediaFlavor flavor,
                         std::optional<int64_t> durationMs)
{
    ByteWriter out;
    WriteMoov(out, tracks, flavor, durationMs);
    return out.Take();
}

} // namespace tolvane
