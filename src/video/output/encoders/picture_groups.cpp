/*
 * Decides picture by picture whether a new group begins, weighing the group's size so far against
 * the next chapter point. StartsGroup keeps the count and its place among the points between
 * calls, so a skipped or repeated call shifts the groups that follow.
 */
#include "video/output/encoders/picture_groups.h"

#include <cmath>
#include <utility>

namespace tolvane {

bool PictureGroupPlan::StartsGroup(int64_t timeMs)
{
    const GroupSizes& sizes = m_sizes;
    if (sizes.usual == 0)
        return false;
    const int pictures = std::exchange(m_groupPictures, m_groupPictures + 1);
    const double time = double(timeMs);
    const std::optional<int64_t> point = m_points ? m_points->FindFrom(m_pointFloor) : std::nullopt;
    const bool pointDue = point && double(*point) < time + m_pictureMs / 2;

    bool starts = pictures < 0;
    if (!starts) {
        if (pointDue)
            starts = pictures >= sizes.shortest;
        else if (pictures >= sizes.longest)
            starts = true;
        else if (point)
            starts = StartsBeforePoint(pictures, double(*point) - time);
        else
            starts = pictures >= sizes.usual;
    }
    // A point that was used, or came too soon to be, is passed for good; otherwise it would be due
    // again at the next picture.
    if (pointDue && (starts || pictures < sizes.shortest))
        m_pointFloor = int64_t(std::ceil(time + m_pictureMs / 2));
    if (starts)
        m_groupPictures = 1;
    return starts;
}

bool PictureGroupPlan::StartsBeforePoint(int pictures, double toPointMs) const
{
    // With sizes 15 usual, 10 shortest and 18 longest, a group of 15 waits for a point 3 pictures
    // on. A group of 10 with its point 10 on cannot reach it (20 > 18), so it ends and leaves the
    // next its 10.
    const GroupSizes& sizes = m_sizes;
    const long toPoint = std::lround(toPointMs / m_pictureMs);
    const bool reachesPoint = pictures + toPoint <= sizes.longest;
    if (pictures >= sizes.usual)
        return toPointMs >= sizes.shortest * m_pictureMs || !reachesPoint;
    // The last chance to leave the point's group its shortest.
    return pictures >= sizes.shortest && !reachesPoint && toPoint <= sizes.shortest;
}

} // namespace tolvane
