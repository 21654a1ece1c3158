#include "audio/readers/riff.h"

namespace tolvane {
namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kFormHeaderBytes = 12;
constexpr size_t kExtensibleFormatBytes = 40;
constexpr size_t kSubFormatOffset = 24;
constexpr uint16_t kExtensibleTag = 0xFFFE;

// Streamed files state this for a chunk whose length was not known when its header was written. An RF64 file states
// it for the chunks whose sizes are in its "ds64" chunk.
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr size_t kDs64SizesBytes = 24; // of the form, of the samples and the count of their frames

// Wave64 names each chunk by a GUID, in which the RIFF name of the same chunk stands first, and counts its header of
// 24 bytes in its size; chunks begin on multiples of 8 bytes.
constexpr size_t kWave64HeaderBytes = 24;
constexpr std::string_view kWave64FormGuid("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16);
constexpr std::string_view kWave64GuidEnd("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12);
// The chunks that follow such a chunk are looked for this far before the end of the form.
constexpr uint64_t kTrailingChunksWindow = 1 << 20;

bool IsChunkId(std::string_view id)
{
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// Whether chunks from here on end exactly at the end of the window.
bool ChunksFill(ByteSpan window)
{
    ByteReader in(window);
    while (in.Remaining() >= kChunkHeaderBytes) {
        if (!IsChunkId(in.Text(4)))
            return false;
        const uint32_t size = in.U32Le();
        if (uint64_t{size} + size % 2 > in.Remaining())
            return false;
        in.Skip(size + size % 2);
    }
    return in.AtEnd();
}

// Where a chunk of unknown size from `start` ends: at the first chunk after it that begins a chain of chunks which
// ends with the form, or else at the form's end.
uint64_t FindEndOfOpenChunk(LBufferedFileReader& file, uint64_t start, uint64_t formEnd)
{
    const uint64_t windowStart = formEnd - std::min(formEnd - start, kTrailingChunksWindow);
    const LByteBuffer window = file.ReadBytesAt(windowStart, formEnd - windowStart);
    for (uint64_t offset = windowStart + (windowStart - start) % 2; offset + kChunkHeaderBytes <= formEnd;
         offset += 2) {
        if (ChunksFill(ByteSpan(window).subspan(offset - windowStart)))
            return offset;
    }
    return formEnd;
}

void VisitWave64Chunks(LBufferedFileReader& file, const ChunkVisitor& visit)
{
    const uint64_t fileSize = file.Size();
    for (uint64_t offset = kWave64HeaderBytes + 16; offset + kWave64HeaderBytes <= fileSize;) {
        const LByteBuffer header = file.ReadBytesAt(offset, kWave64HeaderBytes);
        ByteReader in(header);
        const std::string_view id = in.Text(4);
        const bool known = in.Text(12) == kWave64GuidEnd;
        const uint64_t size = in.U64Le();
        if (!in.Ok() || size < kWave64HeaderBytes)
            break;
        offset += kWave64HeaderBytes;
        const uint64_t stated = size - kWave64HeaderBytes;
        if (known && !visit({std::string(id), offset, std::min(stated, fileSize - offset), stated, true}))
            break;
        if (stated > fileSize - offset)
            break;
        offset += (stated + 7) / 8 * 8;
    }
}

} // namespace

bool StartsAsWaveFile(LBufferedFileReader& file)
{
    const LByteBuffer start = file.ReadBytesAt(0, kWave64FormGuid.size());
    const std::string_view text = AsText(start);
    if (text.size() < kFormHeaderBytes)
        return false;
    return ((text.starts_with("RIFF") || text.starts_with("RF64")) && text.substr(8, 4) == "WAVE") ||
           text == kWave64FormGuid;
}

void VisitWaveChunks(LBufferedFileReader& file, const ChunkVisitor& visit)
{
    if (const LByteBuffer start = file.ReadBytesAt(0, kWave64HeaderBytes + 16);
        start.size() == kWave64HeaderBytes + 16 && AsText(ByteSpan(start).first(16)) == kWave64FormGuid &&
        AsText(ByteSpan(start).subspan(kWave64HeaderBytes, 4)) == "wave")
        return VisitWave64Chunks(file, visit);

    std::optional<uint64_t> wideDataSize; // from the "ds64" chunk of an RF64 file
    const uint64_t fileSize = file.Size();
    bool insideForm = false;
    std::optional<uint64_t> formEnd; // where the form's size, when it is not left open, says that it ends
    for (uint64_t offset = 0; offset + kChunkHeaderBytes <= fileSize;) {
        const LByteBuffer header = file.ReadBytesAt(offset, kFormHeaderBytes);
        ByteReader in(header);
        const std::string_view id = in.Text(4);
        const uint32_t size = in.U32Le();
        if (!in.Ok() || !IsChunkId(id))
            break;
        if ((id == "RIFF" || id == "RF64") && in.Text(4) == "WAVE") {
            insideForm = true;
            formEnd = offset + kChunkHeaderBytes + size;
            if (size == kUnknownSize || *formEnd > fileSize)
                formEnd.reset();
            offset += kFormHeaderBytes;
            continue;
        }
        offset += kChunkHeaderBytes;
        if (id == "ds64" && size >= kDs64SizesBytes) {
            const LByteBuffer sizes = file.ReadBytesAt(offset + 8, 8);
            ByteReader in64(sizes);
            wideDataSize = in64.U64Le();
        }
        uint64_t statedSize = size;
        const bool isWide = size == kUnknownSize && id == "data" && wideDataSize;
        if (isWide)
            statedSize = *wideDataSize;
        else if (size == kUnknownSize && formEnd && *formEnd > offset)
            statedSize = std::min<uint64_t>(FindEndOfOpenChunk(file, offset, *formEnd) - offset, kUnknownSize - 1);
        if (insideForm &&
            !visit({std::string(id), offset, std::min<uint64_t>(statedSize, fileSize - offset), statedSize, isWide}))
            break;
        offset += statedSize + statedSize % 2;
    }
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

std::optional<WaveFormat> ReadWaveFormat(LBufferedFileReader& file, const RiffChunk& chunk)
{
    return ParseWaveFormat(file.ReadBytesAt(chunk.offset, std::min(chunk.size, kExtensibleFormatBytes)));
}

std::optional<WaveFormat> ReadWaveFormat(LBufferedFileReader& file)
{
    std::optional<WaveFormat> format;
    VisitWaveChunks(file, [&](const RiffChunk& chunk) {
        if (chunk.id != "fmt ")
            return true;
        format = ReadWaveFormat(file, chunk);
        return false;
    });
    return format;
}

} // namespace tolvane
