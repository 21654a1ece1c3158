/*
 * Builds the byte images of an AVI file's headers and indexes in memory; nothing here touches the
 * file. WriteChunk frames each part whose content is at hand, while BeginList writes just the
 * opening of a list whose content the caller stores later. The header's size must not depend on
 * how much has been recorded, since the caller reserves its space first and overwrites it at the
 * end. For that reason unused parts are written in full under the label JUNK, which readers skip.
 */
#include "video/output/avi/avi_layout.h"

namespace tolvane::avi {
namespace {

constexpr std::string_view kVideoCodec = "H264";
constexpr size_t kSuperIndexEntryBytes = 16;

// Writes a zero size, lets the callback add the content and then patches in what was added. The
// size leaves out the 8 header bytes, and the alignment comes after the patch so that padding is
// not counted either: 5 bytes of content give size 5 and one padding byte. Calls nest, as an inner
// chunk is complete before the outer one is measured.
template <typename Content>
void WriteChunk(ByteWriter& out, std::string_view id, Content content)
{
    out.Text(id);
    out.U32Le(0);
    const size_t start = out.Position();
    content();
    out.PatchU32Le(start - 4, out.Position() - start);
    out.Align(2);
}

uint64_t Saturated32(uint64_t value)
{
    return std::min<uint64_t>(value, UINT32_MAX);
}

void WriteMainHeader(ByteWriter& out, const FileSummary& file, LRational frameDuration, int streamCount)
{
    constexpr uint32_t kHasIndex = 0x10, kTrustChunkType = 0x800, kWasCaptureFile = 0x10000;
    WriteChunk(out, "avih", [&] {
        // Microseconds a frame, multiplied before dividing to keep the precision: 1/25 gives
        // 40,000 and 1001/30,000 gives 33,366.
        out.U32Le(int64_t{1'000'000} * frameDuration.num / frameDuration.den);
        out.U32Le(0); // highest data rate
        out.U32Le(2); // padding granularity
        out.U32Le(kHasIndex | kTrustChunkType | kWasCaptureFile);
        // Frames of the first RIFF chunk alone; the total across all of them is in the extended
        // header.
        out.U32Le(file.frames);
        out.U32Le(0); // initial frames
        out.U32Le(streamCount);
        out.U32Le(0x100000); // suggested buffer size
        out.U32Le(file.pictureSize.width);
        out.U32Le(file.pictureSize.height);
        out.Zeros(16);
    });
}

void WriteStreamHeader(ByteWriter& out, const Stream& stream)
{
    WriteChunk(out, "strh", [&] {
        out.Text(stream.isVideo ? "vids" : "auds");
        out.PaddedText(stream.isVideo ? kVideoCodec : "", 4);
        out.Zeros(12); // flags, priority, language, initial frames
        // Scale and rate, whose quotient is the seconds a unit lasts. Sound at 128 kbit/s has 1
        // and 16,000, so its length is a count of bytes, which the sample size of 1 below agrees
        // with.
        out.U32Le(stream.unit.num);
        out.U32Le(stream.unit.den);
        out.U32Le(0); // start
        out.U32Le(Saturated32(stream.length));
        out.U32Le(stream.largestChunk);
        out.U32Le(0);                      // quality
        out.U32Le(stream.isVideo ? 0 : 1); // sample size
        out.Zeros(8);                      // frame rectangle
    });
}

void WriteSuperIndex(ByteWriter& out, const Stream& stream, bool inUse)
{
    WriteChunk(out, inUse ? "indx" : "JUNK", [&] {
        // Entry size in 32-bit words, here 4.
        out.U16Le(kSuperIndexEntryBytes / 4);
        out.U8(0); // subtype
        out.U8(0); // an index of indexes
        out.U32Le(stream.superIndex.size());
        out.Text(ChunkId(stream.isVideo));
        out.Zeros(12);
        for (const SuperIndexEntry& entry : stream.superIndex) {
            out.U64Le(entry.position);
            out.U32Le(entry.size);
            out.U32Le(entry.duration);
        }
        // Fills the free slots so that the chunk always has the same size: with 3 entries, 997 ×
        // 16 = 15,952 zeros follow. More entries than the capacity would make the subtraction wrap
        // around.
        out.Zeros((kSuperIndexCapacity - stream.superIndex.size()) * kSuperIndexEntryBytes);
    });
}

void WriteStreamList(ByteWriter& out, const Stream& stream, bool isExtended)
{
    WriteChunk(out, "LIST", [&] {
        out.Text("strl");
        WriteStreamHeader(out, stream);
        WriteChunk(out, "strf", [&] { out.Bytes(stream.format); });
        WriteSuperIndex(out, stream, isExtended);
    });
}

void WriteExtendedHeader(ByteWriter& out, uint64_t totalFrames, bool inUse)
{
    WriteChunk(out, inUse ? "LIST" : "JUNK", [&] {
        out.Text("odml");
        WriteChunk(out, "dmlh", [&] {
            out.U32Le(Saturated32(totalFrames));
            out.Zeros(244);
        });
    });
}

// The header of a list that reaches to `end`, counted from the start of `out`.
void BeginList(ByteWriter& out, std::string_view id, std::string_view type, uint64_t end)
{
    const uint64_t contentStart = out.Position() + kChunkHeaderBytes;
    out.Text(id);
    // The type's four letters belong to the size. At position 0, an end of 1000 gives 992; an end
    // that is not known yet, passed as 0, gives 0 rather than wrapping around.
    out.U32Le(std::max(end, contentStart) - contentStart);
    out.Text(type);
}

} // namespace

std::string_view ChunkId(bool isVideo)
{
    return isVideo ? "00dc" : "01wb";
}

LByteBuffer MakeH264Format(const LImageFormat& image)
{
    // The fields add up to exactly 40 bytes, the length that LAviMuxer::SetVideoConfig cuts back
    // to before it appends the codec's configuration.
    ByteWriter out;
    out.U32Le(40); // size of the header
    out.U32Le(image.width);
    out.U32Le(image.height);
    out.U16Le(1);  // planes
    out.U16Le(12); // bits a pixel
    out.Text(kVideoCodec);
    out.U32Le(image.GetRequiredSize());
    out.Zeros(16); // resolution and colour counts
    return out.Take();
}

size_t Mp3BlockSize(const AudioStreamParams& params)
{
    // The bit rate is in kbit/s. At 128 and 44,100 Hz this gives 417, rounded down from 417.96.
    // The sample rate must not be zero.
    return size_t(144'000) * size_t(params.bitRate) / size_t(params.sampleRate);
}

LByteBuffer MakeMp3Format(const AudioStreamParams& params)
{
    ByteWriter out;
    out.U16Le(0x55); // MPEG layer 3
    out.U16Le(params.channels);
    out.U32Le(params.sampleRate);
    out.U32Le(params.bitRate * 1000 / 8);
    out.U16Le(1);  // block alignment
    out.U16Le(0);  // bits a sample
    // Counts the five fields below: 2 + 4 + 2 + 2 + 2 bytes.
    out.U16Le(12); // size of what follows
    out.U16Le(1);  // MPEG identifier
    out.U32Le(4);  // flags
    out.U16Le(Mp3BlockSize(params));
    out.U16Le(1); // frames in a block
    out.U16Le(0); // codec delay
    return out.Take();
}

LByteBuffer MakeHeaders(const FileSummary& file, const Stream& video, const Stream* audio)
{
    ByteWriter out;
    // The ends in the summary are file positions, which fits because these headers start the file.
    BeginList(out, "RIFF", "AVI ", file.end);
    WriteChunk(out, "LIST", [&] {
        out.Text("hdrl");
        WriteMainHeader(out, file, video.unit, audio ? 2 : 1);
        WriteStreamList(out, video, file.isExtended);
        if (audio)
            WriteStreamList(out, *audio, file.isExtended);
        WriteExtendedHeader(out, video.length, file.isExtended);
    });
    BeginList(out, "LIST", "movi", file.mediaEnd);
    return out.Take();
}

LByteBuffer MakeExtensionHeader(uint64_t totalBytes)
{
    ByteWriter out;
    // Both lists reach to the same end: for 1000 bytes, the RIFF size is 992 and that of the list
    // inside it 980.
    BeginList(out, "RIFF", "AVIX", totalBytes);
    BeginList(out, "LIST", "movi", totalBytes);
    return out.Take();
}

LByteBuffer MakeStandardIndex(const Stream& stream)
{
    constexpr uint32_t kNotKeyFrame = 0x8000'0000;
    // The stream must have at least one unindexed chunk.
    const uint64_t base = stream.unindexed.front().position;
    ByteWriter out;
    WriteChunk(out, stream.isVideo ? "ix00" : "ix01", [&] {
        out.U16Le(2); // 32-bit words in an entry
        out.U8(0);    // subtype
        out.U8(1);    // an index of chunks
        out.U32Le(stream.unindexed.size());
        out.Text(ChunkId(stream.isVideo));
        out.U64Le(base);
        out.Zeros(4);
        for (const Chunk& chunk : stream.unindexed) {
            // Points at the data behind the chunk header, relative to the base: the first chunk
            // gives 8, one that starts 500 bytes later gives 508.
            out.U32Le(chunk.position + kChunkHeaderBytes - base);
            // The top bit marks a chunk that is not a key frame, so 300 bytes of one become
            // 0x8000012C.
            out.U32Le(chunk.size | (chunk.isKeyFrame ? 0 : kNotKeyFrame));
        }
    });
    return out.Take();
}

LByteBuffer MakeLegacyIndex(std::span<const Chunk> chunks)
{
    constexpr uint32_t kKeyFrame = 0x10;
    ByteWriter out;
    WriteChunk(out, "idx1", [&] {
        for (const Chunk& chunk : chunks) {
            out.Text(ChunkId(chunk.isVideo));
            out.U32Le(chunk.isKeyFrame ? kKeyFrame : 0);
            // Here the position is that of the chunk's header, counted from the start of the file,
            // unlike in the standard index.
            out.U32Le(chunk.position);
            out.U32Le(chunk.size);
        }
    });
    return out.Take();
}

} // namespace tolvane::avi
