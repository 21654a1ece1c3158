// Our "lsdf" container: a header that names the kind of file, one list of chunks, and the magic again.
#pragma once

#include "base/bytes.h"

#include <optional>

namespace tolvane {

struct Chunk {
    uint16_t id = 0;
    ByteSpan payload;
};

class LChunkFileWriter {
public:
    void WriteInt(uint16_t id, int32_t value);

    // The whole file.
    LByteBuffer End(uint32_t kind, uint16_t flags) const;

private:
    ByteWriter m_chunks;
};

// The chunks of the file's list; empty when it is not a whole file of that kind. They point into the bytes.
std::optional<std::vector<Chunk>> ParseChunkFile(ByteSpan bytes, uint32_t kind);

// The chunks in the payload of a list chunk, as far as they are whole.
std::vector<Chunk> ParseChunkList(ByteSpan payload);

} // namespace tolvane
