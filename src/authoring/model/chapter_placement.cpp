#include "authoring/model/chapter_placement.h"

#include "authoring/model/chapter_list.h"
#include "base/format.h"
#include "base/time_text.h"

#include <algorithm>

namespace tolvane {
namespace {

// An encoder begins a group at the picture nearest each chapter point, unless the one before would be shorter than
// 0.4 s: then the point lies in that one. Beyond that, and half a picture, a point has no group of its own.
constexpr int64_t kFarthestChapterMs = 420;

} // namespace

ChapterPlacement PlaceChapters(std::span<const int64_t> groupStartsMs, int64_t lengthMs,
                               std::span<const int64_t> pointsMs)
{
    ChapterPlacement placement;
    if (groupStartsMs.empty())
        return placement;
    placement.opensChapter.assign(groupStartsMs.size(), false);
    for (const int64_t point : pointsMs) {
        if (point == 0)
            continue;
        // Points are whole milliseconds, and the times of pictures are not: a tie goes to the earlier group.
        auto nearest = std::ranges::lower_bound(groupStartsMs, point);
        if (nearest == groupStartsMs.end() ||
            (nearest != groupStartsMs.begin() && point - *(nearest - 1) <= *nearest - point))
            --nearest;
        const auto index = size_t(nearest - groupStartsMs.begin());
        if (std::abs(*nearest - point) > kFarthestChapterMs)
            placement.merged.push_back({point, std::nullopt});
        else if (index == 0 || placement.opensChapter[index])
            placement.merged.push_back({point, *nearest});
        else if (lengthMs - *nearest < kShortestChapterMs)
            placement.merged.push_back({point, std::nullopt});
        else
            placement.opensChapter[index] = true;
    }
    return placement;
}

std::string DescribeMergedChapterPoint(const MergedChapterPoint& point, int title, std::string_view ofWhat)
{
    const std::string name =
        FormatString("The chapter point %s of title %d", FormatTimeHmsMillis(point.pointMs), title);
    if (!point.chapterMs)
        return FormatString("%s starts no chapter: it lies too near the end of %s.", name, ofWhat);
    return FormatString("%s starts no chapter of its own: it falls in the one at %s, less than 0.4 s away.", name,
                        FormatTimeHmsMillis(*point.chapterMs));
}

std::string DescribeDroppedChapterPoint(int64_t pointMs, int title, std::string_view disc)
{
    return FormatString("The chapter point %s of title %d starts no chapter: a %s title has at most %d.",
                        FormatTimeHmsMillis(pointMs), title, disc, LChapterList::kMaxPoints);
}

} // namespace tolvane
