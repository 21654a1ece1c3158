/*
 * Reads the "trak" box of a file into an LMp4Track. ParseTrack walks the children and hands the
 * header, the edits and the media to their parsers, which write straight into the track.
 * ParseMedia finds the handler and the timescale first, then walks the sample tables, nearly all
 * of which go through ReadTable. A table that is cut short ends that walk and sets hasCutTable,
 * which makes CanPlaceEverySample refuse the track.
 */
#include "video/input/mp4/mp4_track.h"

#include "codec/mp4_box.h"
#include "video/input/mp4/mp4_sample_entry.h"

namespace tolvane {

uint32_t Mp4AudioInfo::GetBytesPerFrame() const
{
    using enum Mp4AudioCodec;
    const bool uncompressed = codec == Pcm || codec == Float32 || codec == Float64 || codec == ULaw || codec == ALaw;
    // Whole bytes only: 2 channels of 16 bits make 4.
    return uncompressed ? uint32_t(channels) * uint32_t(bitsPerSample / 8) : 0;
}

namespace mp4 {
namespace {

// Beyond any real edit, and small enough to be added up.
constexpr int64_t kLongestEdit = int64_t(1) << 48;

// A count, then that many entries. The table stays as it is unless all of them are there.
template <class Entry, class ReadEntry>
bool ReadTable(ByteReader& in, size_t entryBits, std::vector<Entry>& table, ReadEntry readEntry)
{
    const uint32_t count = in.U32Be();
    // The count comes from the file, so it is held against the bytes that are left before memory
    // is taken for it. Sizes are in bits because an entry may be half a byte: 3 entries of 4 bits
    // need 12 bits and fail with one byte left.
    if (!in.Ok() || uint64_t(count) * entryBits > in.Remaining() * 8)
        return false;
    table.resize(count);
    std::generate(table.begin(), table.end(), readEntry);
    return true;
}

bool ReadSampleSizes(ByteReader& in, SampleTableBoxes& tables)
{
    tables.uniformSize = in.U32Be();
    // With one size for all samples no list follows, only their count.
    if (tables.uniformSize != 0) {
        tables.sampleCount = in.U32Be();
        return in.Ok();
    }
    const bool complete = ReadTable(in, 32, tables.sizes, [&] { return in.U32Be(); });
    tables.sampleCount = uint32_t(tables.sizes.size());
    return complete;
}

bool ReadCompactSampleSizes(ByteReader& in, SampleTableBoxes& tables)
{
    in.Skip(3);
    const size_t fieldBits = in.U8();
    if (fieldBits != 4 && fieldBits != 8 && fieldBits != 16)
        return false;

    // Two 4-bit sizes share a byte, the high half first: 0x35 gives 3, then 5. The low half waits
    // here for the next call, and with an odd count the last one is left unused.
    std::optional<uint8_t> lowNibble;
    const bool complete = ReadTable(in, fieldBits, tables.sizes, [&]() -> uint32_t {
        if (fieldBits != 4)
            return uint32_t(in.BigEndian(fieldBits / 8));
        if (lowNibble)
            return *std::exchange(lowNibble, std::nullopt);
        const uint8_t pair = in.U8();
        lowNibble = pair & 0x0F;
        return pair >> 4;
    });
    // SampleTable prefers a uniform size to the listed ones, so one left by an earlier "stsz" must
    // go.
    tables.uniformSize = 0;
    tables.sampleCount = uint32_t(tables.sizes.size());
    return complete;
}

bool ParseSampleTableChild(const Box& box, LMp4Track& track)
{
    using Boxes = SampleTableBoxes;
    Boxes& tables = track.tables;
    ByteReader in(box.tail);
    in.Skip(4); // version and flags

    switch (box.type) {
    case FourCc("stsd"):
        ParseSampleDescriptions(box.payload, track);
        return true;
    case FourCc("stts"):
        // Braces evaluate their values from left to right, so the fields are filled in the order
        // of the file. Arguments in parentheses would not promise that.
        tables.hasTimes = ReadTable(in, 64, tables.times, [&] { return Boxes::TimeRun{in.U32Be(), in.U32Be()}; });
        return tables.hasTimes;
    case FourCc("ctts"):
        return ReadTable(in, 64, tables.compositionOffsets, [&] { return Boxes::OffsetRun{in.U32Be(), in.I32Be()}; });
    case FourCc("stsc"):
        tables.hasChunkRuns = ReadTable(in, 96, tables.chunkRuns, [&] {
            return Boxes::ChunkRun{in.U32Be(), in.U32Be(), in.U32Be()};
        });
        return tables.hasChunkRuns;
    case FourCc("stss"):
        // This table has no flag of its own; a cut one is known only by the result, from which
        // ParseMedia sets hasCutTable.
        return ReadTable(in, 32, tables.syncSamples, [&] { return in.U32Be(); });
    case FourCc("stsz"):
        tables.hasSizes = ReadSampleSizes(in, tables);
        return tables.hasSizes;
    case FourCc("stz2"):
        tables.hasSizes = ReadCompactSampleSizes(in, tables);
        return tables.hasSizes;
    case FourCc("stco"):
        tables.hasChunkOffsets = ReadTable(in, 32, tables.chunkOffsets, [&] { return in.U32Be(); });
        return tables.hasChunkOffsets;
    case FourCc("co64"):
        tables.hasChunkOffsets = ReadTable(in, 64, tables.chunkOffsets, [&] { return in.U64Be(); });
        return tables.hasChunkOffsets;
    default:
        return true;
    }
}

Mp4TrackKind ReadHandler(ByteReader in)
{
    in.Skip(8); // version, flags and component type
    const uint32_t handler = in.U32Be();
    return handler == FourCc("vide")   ? Mp4TrackKind::Video
           : handler == FourCc("soun") ? Mp4TrackKind::Sound
                                       : Mp4TrackKind::Other;
}

void ParseMedia(ByteSpan mdia, LMp4Track& track)
{
    // The kind must be set before the tables are walked, as ParseSampleDescriptions relies on it.
    // Looking the box up by type makes its place in the file irrelevant.
    if (const std::optional<Box> hdlr = FindBox(mdia, FourCc("hdlr")))
        track.kind = ReadHandler(ByteReader(hdlr->payload));

    if (const std::optional<Box> mdhd = FindBox(mdia, FourCc("mdhd"))) {
        ByteReader in(mdhd->tail);
        const size_t timeSize = VersionAndFlags(in).TimeSize();
        in.Skip(2 * timeSize); // creation and modification
        // The cap lets the timescale fit a signed 32-bit integer.
        track.timescale = std::min<uint32_t>(in.U32Be(), INT32_MAX);
        track.mediaDuration = in.BigEndian(timeSize);
    }

    const std::optional<Box> minf = FindBox(mdia, FourCc("minf"));
    const std::optional<Box> stbl = minf ? FindBox(minf->payload, FourCc("stbl")) : std::nullopt;
    if (!stbl || track.kind == Mp4TrackKind::Other)
        return;
    ByteReader children(stbl->payload);
    while (const std::optional<Box> child = NextBox(children)) {
        if (!ParseSampleTableChild(*child, track)) {
            track.tables.hasCutTable = true;
            break;
        }
    }
}

bool ParseTrackHeader(ByteReader in, LMp4Track& track)
{
    const size_t timeSize = VersionAndFlags(in).TimeSize();
    in.Skip(2 * timeSize); // creation and modification
    track.id = in.U32Be();
    in.Skip(4);
    track.duration = in.BigEndian(timeSize);
    in.Skip(16); // layer, group and volume
    track.matrix = ReadMatrix(in);
    in.Skip(8); // the size to show it at
    // One check at the end covers all the reads above; fields already set remain set when it
    // fails.
    return in.Ok();
}

bool ParseEdits(ByteReader in, LMp4Track& track)
{
    // Edits are read only if the list is the first box inside; otherwise the track simply has
    // none, which is no damage.
    if (ReadBoxHeader(in).type != FourCc("elst"))
        return true;
    const size_t timeSize = VersionAndFlags(in).TimeSize();
    // Two times and a 4-byte rate make 96 bits with 4-byte times and 160 with 8-byte ones.
    return ReadTable(in, 8 * (2 * timeSize + 4), track.edits, [&] {
        const uint64_t duration = in.BigEndian(timeSize);
        // The short form must be read as signed, so that 0xFFFFFFFF becomes -1, which is kEmpty,
        // and not a time far ahead.
        const int64_t mediaTime = timeSize == 8 ? int64_t(in.U64Be()) : in.I32Be();
        in.Skip(4); // rate
        // Anything below -1 counts as empty too.
        return LMp4Track::Edit{int64_t(std::min<uint64_t>(duration, kLongestEdit)),
                               std::clamp(mediaTime, LMp4Track::Edit::kEmpty, kLongestEdit)};
    });
}

} // namespace

LMp4Track ParseTrack(ByteSpan trak)
{
    LMp4Track track;
    ByteReader children(trak);
    while (const std::optional<Box> box = NextBox(children)) {
        // Leaving the loop skips the boxes that follow. If the header is damaged and "mdia" comes
        // after it, the kind stays Other and no table is read.
        if (box->type == FourCc("tkhd") && !ParseTrackHeader(ByteReader(box->tail), track))
            break;
        if (box->type == FourCc("edts") && !ParseEdits(ByteReader(box->tail), track))
            break;
        if (box->type == FourCc("mdia"))
            ParseMedia(box->payload, track);
    }
    return track;
}

// The reader is taken by reference, so the caller goes on after the 36 bytes of the matrix.
Mp4Matrix ReadMatrix(ByteReader& in)
{
    Mp4Matrix matrix;
    for (int32_t& value : matrix)
        value = in.I32Be();
    return matrix;
}

} // namespace mp4
} // namespace tolvane
