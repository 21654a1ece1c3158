// The NAV pack that opens each VOBU. The multiplexer writes what it knows at the time; the cells, the search pointers
// and the buttons are filled in here once the stream is complete.
#pragma once

#include "authoring/dvd/disc_plan.h"
#include "base/bytes.h"

#include <optional>

namespace tolvane::dvd {

// The times and the relative addresses. Empty when the bytes do not start with a NAV pack.
std::optional<VobuEntry> ReadNavPack(ByteSpan pack);

struct NavContext {
    DvdPictureFormat format;
    std::span<const VobuEntry> vob;
    Cell cell;                       // a part of the VOB
    bool hasAudio = false;           // whether the VOB has any
    const MenuChain* menu = nullptr; // for a menu page
};

// Rewrites the PCI and the DSI of the cell's VOBU of that index.
void CompleteNavPack(MutableByteSpan pack, const NavContext& context, size_t index);

} // namespace tolvane::dvd
