// MP4 and QuickTime files with an edit list of the test's making.
#pragma once

#include "base/bytes.h"

#include <string>
#include <string_view>

namespace tolvane::test {

void PutU32(LByteBuffer& to, uint32_t value);
void PutBox(LByteBuffer& to, std::string_view type, ByteSpan payload);

// The payload of an "elst" box, of version 0, with `count` edits that each show `durationMs` from the start of the
// media and a last one that shows `lastMs`. The movie's timescale must be 1000, as ffmpeg writes it.
LByteBuffer MakeEditList(int count, uint32_t durationMs, uint32_t lastMs);

// Writes the file at `madePath` again as `name`, with that edit list in each of its tracks in place of their own. Its
// movie box must follow the media, as ffmpeg writes it, so that no chunk offset moves.
std::string WriteWithEditList(const std::string& madePath, ByteSpan editList, std::string_view name);

// The same, but with `count` edits that show nothing for no time in front of each track's own edits, of version 0.
std::string WriteWithEmptyEditsInFront(const std::string& madePath, int count, std::string_view name);

} // namespace tolvane::test
