// The pages of an Ogg file (RFC 3533), each of which states its bytes and carries a CRC of them.
#pragma once

#include "base/file.h"

#include <cstdint>
#include <optional>

namespace tolvane {

struct OggPages {
    bool cut = false;     // the last page ends short of the bytes that it states
    bool damaged = false; // a page fails its CRC, or what lies between or after the pages is no page and no tag
    // Of the last page on which a packet ends, where the file holds one logical stream: the stream ends there.
    std::optional<int64_t> lastGranule;
};

// Walks the pages from `start` up to the file's end.
OggPages ReadOggPages(LBufferedFileReader& file, uint64_t start);

} // namespace tolvane
