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

// A point is stored as a second and a picture in it, at its title's rate, and comes back as that picture, which is the
// one nearest to where the user put it. At 29.97 a second, 10.577 s was stored as frame 17 and came back at 10.567 s,
// near enough; but seconds do not begin with a picture at that rate, and counting frames from the second put a
// quarter of the points a picture away.
TEST(ChapterList, APointComesBackAtThePictureNearestIt)
{
    for (const double rate : {25.0, 30000.0 / 1001, 24000.0 / 1001, 24.0, 50.0, 60000.0 / 1001}) {
        SCOPED_TRACE(rate);
        const LChapterList list(rate);
        const auto nearest = [&](int64_t time) { return std::llround(double(time) * rate / 1000); };
        for (const int64_t start : {int64_t{0}, int64_t{3'599'000}, int64_t{35'999'000}}) {
            for (int64_t time = start; time < start + 3000; ++time) {
                const std::string text = list.FormatTimeFrames(time);
                const std::optional<int64_t> back = list.ParseFrameTime(text);
                ASSERT_TRUE(back) << text;
                ASSERT_EQ(nearest(*back), nearest(time)) << time << " as " << text;
                ASSERT_EQ(list.FormatTimeFrames(*back), text);
            }
        }
    }
    const LChapterList ntsc(30000.0 / 1001);
    EXPECT_EQ(ntsc.FormatTimeFrames(10'577), "0:00:10.17");
    EXPECT_EQ(ntsc.ParseFrameTime("0:00:10.17"), 10'577);
    EXPECT_EQ(ntsc.ParseFrameTime("0:00:10.27"), 10'910);
    EXPECT_EQ(ntsc.ParseFrameTime("0:00:10.30"), std::nullopt);
    EXPECT_EQ(LChapterList().ParseFrameTime("1:02:03.24"), 3'723'960);
    EXPECT_EQ(LChapterList().FormatTimeFrames(990), "0:00:01.00");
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
