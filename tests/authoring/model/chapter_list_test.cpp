#include "authoring/model/chapter_list.h"

#include "tests/support/files.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;

TEST(ChapterList, HoldsUpTo99DistinctPointsInOrder)
{
    LChapterList list;
    EXPECT_FALSE(list.InsertSorted(-1));
    for (int point = 99; point > 0; --point)
        EXPECT_TRUE(list.InsertSorted(point) && !list.InsertSorted(point));
    EXPECT_FALSE(list.InsertSorted(1000));
    EXPECT_TRUE(std::ranges::is_sorted(list.GetItems()));
}

TEST(ChapterList, EveryTimeThatIsWrittenCanBeRead)
{
    for (const double rate : {25.0, 30000.0 / 1001}) {
        const LChapterList list(rate);
        for (int64_t time = 3'599'000; time <= 3'600'000; ++time)
            ASSERT_NEAR(list.ParseFrameTime(list.FormatTimeFrames(time)).value_or(-1), time, 21);
    }
    const LChapterList list;
    EXPECT_EQ(list.FormatTimeFrames(3'723'040), "1:02:03.01");
    EXPECT_EQ(list.FormatFrameCount(1001), "26");
    EXPECT_EQ(ParseMillisecondTime("12:34:56.789"), 45'296'789);
    for (const char* text : {"1:02:03.25", "1:60:00.00", "01:02:03.0", "-0:00:01.00", ""})
        EXPECT_EQ(list.ParseFrameTime(text), std::nullopt) << text;
}

TEST(ChapterList, ImportsTimesAndFramesButSurvivesJunk)
{
    LChapterList list;
    ASSERT_TRUE(list.ImportFile(WriteTestFile("good", "250\r\n0:00:20.000\njunk\n0:00:30.021\n751"), 30'000));
    EXPECT_FALSE(list.ImportFile(WriteTestFile("junk", "Dear Sir,\nsee: below\n"), 30'000));
    EXPECT_FALSE(list.ImportFile(TestPath("missing"), 30'000));

    ASSERT_TRUE(list.ExportFile(TestPath("exported")));
    EXPECT_EQ(ReadText(TestPath("exported")), "0:00:00.000\n0:00:10.000\n0:00:20.000\n");
}

TEST(ChapterList, PruningKeepsTwoSecondsBetweenPoints)
{
    LChapterList list;
    for (const int point : {0, 1000, 4000, 5500, 9000})
        list.InsertSorted(point);
    EXPECT_FALSE(AreChapterPointsSpaced(list, 10'000));
    PruneChapterPoints(list, 10'000);
    EXPECT_THAT(list.GetItems(), ElementsAre(0, 4000));
}

} // namespace
} // namespace tolvane::test
