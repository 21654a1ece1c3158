/*
 * Builds a title of two segments and collects their chapter points and subtitles into one list
 * each. Each Collect call handles the next segment and adds the given start to its times, so 5,000
 * in a clip that starts at 60,000 becomes 65,000.
 */
#include "authoring/model/title.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(SegmentMarksCollector, MovesPointsAndSubtitlesByTheStartOfTheirClip)
{
    auto points = std::make_shared<LChapterList>();
    points->InsertSorted(0);
    points->InsertSorted(5000);
    auto tracks = std::make_shared<SubtitleTracks>(2);
    (*tracks)[1].language = "de";
    (*tracks)[1].AddEvent({.start = 100, .end = 900});

    DvdPgcBase title;
    // A segment without a path is refused, so the first Collect belongs to "First".
    EXPECT_FALSE(title.AddSegment("Nothing", ""));
    title.AddSegment("First", "a.mp4");
    title.AddSegment("Second", "b.mp4", points, tracks);

    LChapterList chapters;
    SubtitleTracks subtitles;
    SegmentMarksCollector collector(title.segments, chapters, &subtitles);
    collector.Collect(0);
    collector.Collect(60'000);

    EXPECT_EQ(chapters.GetItems(), (std::vector<int64_t>{60'000, 65'000}));
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[1].language, "de");
    ASSERT_EQ(subtitles[1].events.size(), 1u);
    EXPECT_EQ(subtitles[1].events[0].start, 60'100);
    EXPECT_EQ(subtitles[1].events[0].end, 60'900);
}

} // namespace
} // namespace tolvane
