// What the edit lists of an MP4 or QuickTime file would cost FFmpeg, judged from a quick read of its movie box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

// Each edit that a title shows holds a sample at least, and the time before the first may be one edit of nothing;
// nor does a title that plays its media once show it more than twice over. FFmpeg makes packets of each edit beyond,
// and of each sample as often as an edit shows it: far more than the file holds. True when the first track of
// pictures or of sound has such an edit list, so that the file is better read in the order of its media. The file
// is read from `startOffset`; one that is no such file, or cannot be read, has none.
bool HasEditsPastItsSamples(const std::string& path, uint64_t startOffset = 0);

// Where the edit list of the first track of pictures starts its media between two pictures, the first picture that
// it shows begins after the edit does, by the microseconds that this returns; 0 where a picture begins with the edit,
// and for a file without such an edit list. FFmpeg moves the track by so much earlier, to start it with that picture.
int64_t GetFirstPictureDelayUs(const std::string& path);

// Where FFmpeg is to read a file as if it had no edit lists (HasEditsPastItsSamples), when each track would start to
// show its media by its own edit list: the time in microseconds at which the first edit that shows media would show
// the media's start, for each track in the order of the file; nothing for a file whose edit lists FFmpeg reads.
std::vector<int64_t> GetSetAsideEditStartsUs(const std::string& path);

} // namespace tolvane
