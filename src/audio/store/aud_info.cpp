/*
 * Writes and reads the small chunk file that describes stored samples. A read goes from the whole
 * file to its chunks and then to the fields wanted, and a file that fails to load or parse ends up
 * as an empty list, so it looks the same as one without the chunks. WriteAudInfo records just rate
 * and channels; the source record that AudInfoMatchesSource looks for is not written here.
 */
#include "audio/store/aud_info.h"

#include "audio/store/chunk_file.h"
#include "base/file.h"
#include "base/file_system.h"

namespace tolvane {
namespace {

constexpr uint32_t kAudInfoKind = 43;
constexpr uint16_t kAudInfoFlags = 1;
constexpr uint64_t kMaxAudInfoBytes = 1024 * 1024;

enum ChunkId : uint16_t {
    kSampleRate = 16,
    kChannels = 17,
    kSource = 80, // a list of the following
    kSourcePath = 81,
    kSourceTime32 = 82,
    kSourceSize = 83,
    kSourceTime64 = 86,
};

// The file is replaced in one step, so a reader never meets half of one.
LByteBuffer ReadAudInfo(const std::string& path)
{
    return ReadWholeFile(path, kMaxAudInfoBytes).value_or(LByteBuffer());
}

std::vector<Chunk> ChunksOf(const LByteBuffer& bytes)
{
    return ParseChunkFile(bytes, kAudInfoKind).value_or(std::vector<Chunk>());
}

bool SourceIsUnchanged(ByteSpan record)
{
    std::string path;
    LDateTime modified = 0;
    uint64_t size = 0;
    // Fields may come in any order and unknown ids are passed over. Both time fields set the same
    // variable, so where a record has both, the later one counts.
    for (const Chunk& field : ParseChunkList(record)) {
        ByteReader in(field.payload);
        if (field.id == kSourcePath)
            path = in.ZeroPaddedText(in.Size());
        else if (field.id == kSourceTime32)
            modified = in.I32Le();
        else if (field.id == kSourceTime64)
            modified = static_cast<LDateTime>(in.U64Le());
        else if (field.id == kSourceSize)
            size = in.U64Le();
    }
    // Size and time must both match exactly; a newer or an older file counts as changed, and one
    // whose details cannot be had does too.
    const std::optional<FileInfo> source = GetFileInfo(path);
    return source && source->size == size && source->modified == modified;
}

} // namespace

bool WriteAudInfo(const std::string& path, const StoredFormat& format)
{
    LChunkFileWriter writer;
    writer.WriteInt(kSampleRate, format.sampleRate);
    writer.WriteInt(kChannels, format.channels);
    return WriteWholeFile(path, writer.End(kAudInfoKind, kAudInfoFlags));
}

std::optional<StoredFormat> ReadAudInfoFormat(const std::string& path)
{
    // Must outlive the chunks, whose payloads point into it.
    const LByteBuffer bytes = ReadAudInfo(path);
    StoredFormat format;
    for (const Chunk& chunk : ChunksOf(bytes)) {
        if (chunk.id == kSampleRate)
            format.sampleRate = ByteReader(chunk.payload).I32Le();
        else if (chunk.id == kChannels)
            format.channels = ByteReader(chunk.payload).U8();
    }
    // A field that was not found is still 0, so a record with only one of the two is refused.
    return format.sampleRate != 0 && format.channels != 0 ? std::optional(format) : std::nullopt;
}

bool AudInfoMatchesSource(const std::string& path)
{
    const LByteBuffer bytes = ReadAudInfo(path);
    const std::vector<Chunk> chunks = ChunksOf(bytes);
    return std::any_of(chunks.begin(), chunks.end(),
                       [](const Chunk& chunk) { return chunk.id == kSource && SourceIsUnchanged(chunk.payload); });
}

} // namespace tolvane
