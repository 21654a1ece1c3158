/*
 * Builds and parses a container of chunks, each a 12-byte header (id, type, 64-bit payload size)
 * followed by its payload. The writer gathers chunks in memory, and End wraps them in one root
 * list between two magics. Parsing checks that frame first and then splits the root's payload; the
 * same splitter serves nested lists.
 */
#include "audio/store/chunk_file.h"

namespace tolvane {
namespace {

constexpr std::string_view kMagic = "lsdf";
constexpr uint16_t kVersion = 1;
constexpr uint16_t kRootId = 0;

enum class ChunkType : uint16_t { List = 0, Integer = 2 };

void WriteChunkHeader(ByteWriter& out, uint16_t id, ChunkType type, uint64_t size)
{
    out.U16Le(id);
    out.U16Le(static_cast<uint16_t>(type));
    out.U64Le(size);
}

Chunk ReadChunk(ByteReader& in)
{
    const uint16_t id = in.U16Le();
    in.Skip(2); // the type, which the id implies
    return {id, in.Bytes(in.U64Le())};
}

} // namespace

void LChunkFileWriter::WriteInt(uint16_t id, int32_t value)
{
    WriteChunkHeader(m_chunks, id, ChunkType::Integer, sizeof value);
    // A negative value wraps to its two's complement bits, which a signed 32-bit read turns back.
    m_chunks.U32Le(value);
}

LByteBuffer LChunkFileWriter::End(uint32_t kind, uint16_t flags) const
{
    ByteWriter out;
    out.Text(kMagic);
    out.U16Le(kVersion);
    out.U32Le(kind);
    out.U16Le(flags);
    // The list's size must be known here, which is why the chunks are collected first. Two
    // integers take 32 bytes, and the whole file 60.
    WriteChunkHeader(out, kRootId, ChunkType::List, m_chunks.Size());
    out.Bytes(m_chunks.Data());
    out.Text(kMagic);
    return out.Take();
}

std::optional<std::vector<Chunk>> ParseChunkFile(ByteSpan bytes, uint32_t kind)
{
    ByteReader in(bytes);
    if (in.Text(4) != kMagic || in.U16Le() != kVersion || in.U32Le() != kind)
        return std::nullopt;
    in.Skip(2); // flags
    const Chunk root = ReadChunk(in);
    // The closing magic must follow directly on the root's payload, so a file cut short or a wrong
    // root size is refused.
    if (root.id != kRootId || in.Text(4) != kMagic)
        return std::nullopt;
    return ParseChunkList(root.payload);
}

std::vector<Chunk> ParseChunkList(ByteSpan payload)
{
    std::vector<Chunk> chunks;
    for (ByteReader in(payload); !in.AtEnd();) {
        const Chunk chunk = ReadChunk(in);
        if (in.Ok())
            chunks.push_back(chunk);
    }
    return chunks;
}

} // namespace tolvane
