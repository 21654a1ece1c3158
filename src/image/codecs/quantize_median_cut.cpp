// Heckbert's median cut: over a histogram of 18-bit colours, or over the pixels themselves when they use few cells.
#include "base/system_info.h"
#include "image/codecs/image_codec.h"
#include "image/codecs/quantizers.h"

namespace tolvane {
namespace {

using ChannelOf = int (*)(Argb);

// Counting and listing get half of this share each, so cutting starts at 0.4 and ends below 0.9.
constexpr double kCountingShare = 0.4; // of the progress
constexpr double kCuttingShare = 0.5;

// A filled cell of the histogram with its count, or a single pixel with a count of 1.
struct Entry {
    Argb color;
    uint32_t pixels;
};

// A view of part of the one list of entries. The boxes do not overlap, so sorting one leaves the
// others alone.
struct MedianCutBox {
    std::span<Entry> entries;
    ChannelOf sortedBy = nullptr;
    ChannelOf widest = nullptr;
    // Below any real range, so even a box of one colour gets a `widest` channel.
    int range = -1;
};

// Keeps the boxes ordered by their range, the widest first.
void AddBox(std::vector<MedianCutBox>& boxes, std::span<Entry> entries, ChannelOf sortedBy)
{
    // The entries must not be empty, because the extremes found below are dereferenced.
    MedianCutBox box{entries, sortedBy};
    for (const ChannelOf channel : {RedOf, GreenOf, BlueOf}) {
        const auto [least, most] = std::minmax_element(
            entries.begin(), entries.end(), [&](Entry a, Entry b) { return channel(a.color) < channel(b.color); });
        // On a tie the earlier channel wins: red, then green.
        if (const int range = channel(most->color) - channel(least->color); range > box.range) {
            box.range = range;
            box.widest = channel;
        }
    }
    boxes.insert(std::find_if(boxes.begin(), boxes.end(), [&](const auto& other) { return other.range <= box.range; }),
                 box);
}

ColorMean MeanOf(std::span<const Entry> entries)
{
    ColorMean mean;
    for (const Entry entry : entries)
        mean.Add(entry.color, entry.pixels);
    return mean;
}

// Counts entries until they hold half of the pixels, but leaves at least one for the upper part.
// Counts of 1, 1, 1 and 5 have a half of 4 and give 3. It needs two entries or more, which a range
// above 0 guarantees.
size_t EntriesInLowerHalf(std::span<const Entry> entries)
{
    const uint64_t half = MeanOf(entries).Weight() / 2;
    size_t count = 1;
    for (uint64_t pixels = entries[0].pixels; pixels < half && count + 1 < entries.size(); ++count)
        pixels += entries[count].pixels;
    return count;
}

void SplitWidestBox(std::vector<MedianCutBox>& boxes, bool isExact)
{
    // A copy, since erasing destroys the box in the list.
    const MedianCutBox box = boxes.front();
    boxes.erase(boxes.begin());
    // The halves of a sorted box are still sorted by that channel, so they are sorted again just
    // when the channel changes.
    if (box.sortedBy != box.widest) {
        std::stable_sort(box.entries.begin(), box.entries.end(),
                         [&](Entry a, Entry b) { return box.widest(a.color) < box.widest(b.color); });
    }
    // Listed pixels weigh 1 each, so their number is halved directly: 5 entries split into 3 and
    // 2. Pixels of equal colour can end up on both sides.
    const size_t lower = isExact ? (box.entries.size() + 1) / 2 : EntriesInLowerHalf(box.entries);
    AddBox(boxes, box.entries.first(lower), box.widest);
    AddBox(boxes, box.entries.subspan(lower), box.widest);
}

TaskResult ListCells(LTaskContext& task, const LImageBuffer& image, std::vector<Entry>& entries)
{
    constexpr Argb kCellMask = 0xFCFCFC;
    entries.assign(kColorCells, {});
    const TaskResult result = VisitRows(task, image, RowOrder::TopDown, [&](std::span<const Argb> row) {
        for (const Argb color : row) {
            Entry& cell = entries[ColorCell(color)];
            // The mask keeps the six bits of each channel that ColorCell uses, so every colour of
            // a cell stores the same value.
            cell = {color & kCellMask, cell.pixels + 1};
        }
    });
    std::erase_if(entries, [](Entry entry) { return entry.pixels == 0; });
    return result;
}

TaskResult ListPixels(LTaskContext& task, const LImageBuffer& image, std::vector<Entry>& entries)
{
    const size_t pixels = size_t(image.GetWidth()) * image.GetHeight();
    // The list grows with the image, unlike the fixed table of cells, so memory is checked before
    // it is reserved.
    if (!CanAllocate(pixels * sizeof(Entry)))
        return TaskResult::Failed;
    entries.clear();
    entries.reserve(pixels);
    return VisitRows(task, image, RowOrder::TopDown, [&](std::span<const Argb> row) {
        for (const Argb color : row)
            entries.push_back({color, 1});
    });
}

} // namespace

TaskResult QuantizeByMedianCut(LTaskContext& task, const LImageBuffer& image, size_t limit, std::vector<Argb>& colors)
{
    LSubTaskContext counting(task, 0, kCountingShare / 2);
    LSubTaskContext listing(task, kCountingShare / 2, kCountingShare / 2);
    std::vector<Entry> entries;
    TaskResult result = ListCells(counting, image, entries);
    // With so few cells the pixels are listed in full colour instead. 0x101010 and 0x111111 share
    // a cell, and just the list can tell them apart.
    const bool isExact = entries.size() <= limit;
    if (result == TaskResult::Done && isExact)
        result = ListPixels(listing, image, entries);
    if (result != TaskResult::Done)
        return result;

    std::vector<MedianCutBox> boxes;
    AddBox(boxes, entries, nullptr);
    // The first box is the widest, so when its range is 0 every box holds one colour and no cut is
    // left to make.
    while (boxes.size() < limit && boxes.front().range > 0) {
        if (task.IsCancelled())
            return TaskResult::Cancelled;
        task.SetProgress(kCountingShare + kCuttingShare * double(boxes.size()) / double(limit));
        SplitWidestBox(boxes, isExact);
    }

    colors.clear();
    for (const MedianCutBox& box : boxes) {
        const ColorMean mean = MeanOf(box.entries);
        // Reds of 1 and 2 give 2 when rounded and 1 when rounded down.
        const Argb color = isExact ? mean.Rounded() : mean.RoundedDown();
        // Different boxes can have the same mean, so the palette may end up shorter than the list
        // of boxes.
        if (std::find(colors.begin(), colors.end(), color) == colors.end())
            colors.push_back(color);
    }
    return TaskResult::Done;
}

} // namespace tolvane
