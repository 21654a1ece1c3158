// The boxes of an ISO base media file (ISO/IEC 14496-12, 4.2), once they are in memory.
#pragma once

#include "base/bytes.h"

#include <optional>

namespace tolvane::mp4 {

struct BoxHeader {
    uint32_t type = 0;
    uint64_t size = 0; // with the header; 0 reaches to the end of the file
};

struct Box {
    uint32_t type = 0;
    ByteSpan payload;
    ByteSpan tail; // the payload and all that follows it in the parent: some writers understate the size of a table
};

BoxHeader ReadBoxHeader(ByteReader& in);

// Nothing at the end of the level, and for a box that does not fit into it.
std::optional<Box> NextBox(ByteReader& level);

std::optional<Box> FindBox(ByteSpan level, uint32_t type);

// The start of a full box.
struct VersionAndFlags {
    explicit VersionAndFlags(ByteReader& in) : version(in.U8()), flags(in.U24Be()) {}

    // Times and durations have 64 bits in version 1 and 32 in version 0.
    size_t TimeSize() const { return version == 1 ? 8 : 4; }

    uint8_t version;
    uint32_t flags;
};

} // namespace tolvane::mp4
