#include "audio/readers/riff.h"

namespace tolvane {
namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kFormHeaderBytes = 12;
constexpr size_t kExtensibleFormatBytes = 40;
constexpr size_t kSubFormatOffset = 24;
constexpr uint16_t kExtensibleTag = 0xFFFE;

bool IsChunkId(std::string_view id)
{
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

} // namespace

std::vector<RiffChunk> ListWaveChunks(LBufferedFileReader& file)
{
    std::vector<RiffChunk> chunks;
    const uint64_t fileSize = file.Size();
    bool insideForm = false;
    for (uint64_t offset = 0; offset + kChunkHeaderBytes <= fileSize;) {
        const LByteBuffer header = file.ReadBytesAt(offset, kFormHeaderBytes);
        ByteReader in(header);
        const std::string_view id = in.Text(4);
        const uint32_t size = in.U32Le();
        if (!in.Ok() || !IsChunkId(id))
            break;
        if (id == "RIFF" && in.Text(4) == "WAVE") {
            insideForm = true;
            offset += kFormHeaderBytes;
            continue;
        }
        offset += kChunkHeaderBytes;
        if (insideForm)
            chunks.push_back({std::string(id), offset, std::min<uint64_t>(size, fileSize - offset), size});
        offset += uint64_t{size} + size % 2;
    }
    return chunks;
}

std::optional<WaveFormat> ParseWaveFormat(ByteSpan bytes)
{
    ByteReader in(bytes);
    WaveFormat format;
    format.tag = in.U16Le();
    format.channels = in.U16Le();
    format.sampleRate = in.I32Le();
    in.Skip(4); // bytes per second
    format.blockAlign = in.U16Le();
    format.bitsPerSample = in.U16Le();
    if (format.tag == kExtensibleTag) {
        in.Seek(kSubFormatOffset);
        format.tag = in.U16Le();
    }
    if (!in.Ok() || format.channels == 0 || format.sampleRate <= 0)
        return std::nullopt;
    return format;
}

std::optional<WaveFormat> ReadWaveFormat(LBufferedFileReader& file, const std::vector<RiffChunk>& chunks)
{
    for (const RiffChunk& chunk : chunks) {
        if (chunk.id == "fmt ")
            return ParseWaveFormat(file.ReadBytesAt(chunk.offset, std::min(chunk.size, kExtensibleFormatBytes)));
    }
    return std::nullopt;
}

} // namespace tolvane
