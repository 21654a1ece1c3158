// Which chapter points of a title begin a chapter on the disc, among the groups of pictures that its encoder began,
// and the lines that tell the user of the others.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// A chapter needs this much of its own: a point closer to the one before, or to the end, shares a chapter.
inline constexpr int64_t kShortestChapterMs = 400;

// Where a chapter point begins no chapter of its own.
struct MergedChapterPoint {
    int64_t pointMs;
    std::optional<int64_t> chapterMs; // of the chapter that it falls in; none when it lies too near the end
};

struct ChapterPlacement {
    std::vector<bool> opensChapter; // for each group; never the first, which begins the title anyway
    std::vector<MergedChapterPoint> merged;
};

// The groups begin at those times from the title's start, the first at 0; the points are ascending. Each point after
// the start opens a chapter at the group that begins nearest to it. A point whose group begins a chapter already, or
// the title, opens none, and nor does one that lies farther from any group than the encoder lets a group be short, or
// whose group begins less than 0.4 s before the end.
ChapterPlacement PlaceChapters(std::span<const int64_t> groupStartsMs, int64_t lengthMs,
                               std::span<const int64_t> pointsMs);

// In title times. `ofWhat` is what the point lies too near the end of: the title, or its clip.
std::string DescribeMergedChapterPoint(const MergedChapterPoint& point, int title,
                                       std::string_view ofWhat = "the title");

// Of a point that a title of that disc ("DVD", "Blu-ray") has no room for.
std::string DescribeDroppedChapterPoint(int64_t pointMs, int title, std::string_view disc);

} // namespace tolvane
