// Where an encoder of a disc's video begins its groups of pictures, so that a chapter can begin at each of its points.
#pragma once

#include "video/output/video_output_settings.h"

namespace tolvane {

// In pictures.
struct GroupSizes {
    int usual = 0; // 0: the plan begins no group
    int shortest = 0;
    int longest = 0;
};

// A group begins every so many pictures, and at the picture nearest each chapter point unless the group before would
// be too short: such a point falls in the group before. A point that would come too soon after a group's usual end
// makes that group go on to it, or, where that would make it too long, end soon enough to leave the next its room.
class PictureGroupPlan {
public:
    PictureGroupPlan() = default;
    PictureGroupPlan(GroupSizes sizes, double pictureMs, std::shared_ptr<const ChapterStarts> points)
        : m_sizes(sizes), m_pictureMs(pictureMs), m_points(std::move(points))
    {}

    // Asked once for each picture, in the order shown.
    bool StartsGroup(int64_t timeMs);

private:
    bool StartsBeforePoint(int pictures, double toPointMs) const;

    GroupSizes m_sizes;
    double m_pictureMs = 0;
    std::shared_ptr<const ChapterStarts> m_points; // may be null
    int64_t m_pointFloor = 0;                      // the points before it are behind us
    int m_groupPictures = -1;                      // before the picture to come; -1 before the first
};

} // namespace tolvane
