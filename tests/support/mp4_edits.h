// MP4 and QuickTime files with an edit list, or boxes nested, of the test's making.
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

// Writes the file at `madePath` again as `name`, with `depth` boxes of `type` at the end of its movie box, each the
// only child of the one before. With `innermostReachesPast`, the innermost states more bytes than the file holds. The
// movie box must end the file, as ffmpeg writes it.
std::string WriteWithNestedBoxes(const std::string& madePath, std::string_view name, int depth, std::string_view type,
                                 bool innermostReachesPast = false);

} // namespace tolvane::test
