/*
 * Groups the VOBUs of a DVD into cells, and packs playing times into the four bytes that the
 * disc's tables use.
 */
#include "authoring/dvd/disc_plan.h"

namespace tolvane::dvd {

std::vector<Cell> BuildCellsFromVobus(const VobuTable& vobus)
{
    std::vector<Cell> cells;
    size_t first = 0;
    // One step past the end closes the last cell: cell ids 1, 1, 2 give runs of two and one. An
    // empty table gives none.
    for (size_t i = 1; i <= vobus.size(); ++i) {
        if (i == vobus.size() || vobus[i].cellId != vobus[first].cellId || vobus[i].vobId != vobus[first].vobId) {
            cells.push_back(Cell(vobus).subspan(first, i - first));
            first = i;
        }
    }
    return cells;
}

uint32_t EncodeDvdPlaybackTime(int64_t ticks, const DvdPictureFormat& format)
{
    const auto bcd = [](int64_t value) { return uint32_t(value / 10 << 4 | value % 10); };
    const int64_t seconds = ticks / kTicksPerSecond;
    const auto frames = int64_t(double(ticks % kTicksPerSecond) * format.GetFrameRate() / kTicksPerSecond);
    // At 25 frames, 3725.5 seconds in PAL become 0x01020552: 01:02:05, frame 12, and 0x40 for the
    // rate.
    return bcd(seconds / 3600) << 24 | bcd(seconds / 60 % 60) << 16 | bcd(seconds % 60) << 8 | bcd(frames) |
           (format.pal ? 0x40 : 0xC0);
}

} // namespace tolvane::dvd
