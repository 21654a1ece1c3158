// What the discs of a test are too short for, and what the libraries of players do not check.
#include "authoring/dvd/ifo_tables.h"
#include "authoring/dvd/program_chain.h"
#include "authoring/dvd/title_vobs.h"

#include <gtest/gtest.h>

namespace tolvane::dvd {
namespace {

// VOBUs of 0.6 seconds and 10 sectors, on a clock that does not start at 0.
VobuTable MakeVobus(uint32_t count)
{
    // At 90 ticks per millisecond the units start 600 ms apart, counted from the first start at
    // 30,000 ticks.
    constexpr int64_t kTicks = 54'000;
    VobuTable vobus;
    for (uint32_t i = 0; i < count; ++i)
        vobus.push_back({.startTime = 30'000 + i * kTicks,
                         .endTime = 30'000 + (i + 1) * kTicks,
                         .sector = 10 * i,
                         .vobId = 1,
                         .length = 10});
    return vobus;
}

TEST(DvdCells, StartAtTheVobuNearestTheirPointAndShareItOrNoneBeyond)
{
    LChapterList chapters;
    // The eight units start at 0 to 4200 ms and end at 4800, so 1900 and 2000 both fall to 1800,
    // 4100 and 4300 to 4200, and 4900 lies past the end.
    for (const int64_t point : {0, 200, 1200, 1900, 2000, 4100, 4300, 4900})
        chapters.InsertSorted(point);
    VobuTable vobus = MakeVobus(8);
    const std::vector<MergedChapterPoint> merged = AssignCells(vobus, chapters);

    std::vector<uint32_t> starts;
    for (const Cell cell : BuildCellsFromVobus(vobus))
        starts.push_back(cell.front().sector);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0, 20, 30, 70}));
    std::vector<std::pair<int64_t, int64_t>> shared;
    for (const auto& [point, chapter] : merged)
        shared.emplace_back(point, chapter.value_or(-1));
    // Only the later point of a shared cell is reported, and -1 stands for a point that got no
    // cell.
    EXPECT_EQ(shared, (std::vector<std::pair<int64_t, int64_t>>{{200, 0}, {2000, 1800}, {4300, 4200}, {4900, -1}}));
}

TEST(DvdTimeMap, TakesALongerUnitWhenTheEntriesWouldNotFit)
{
    // A hundred units last a minute: 34 minutes need 2040 one-second entries, 35 would need 2100,
    // and 240 fit as 1800 entries of 8 seconds.
    for (const auto& [minutes, unit] : {std::pair{34u, 1}, {35u, 2}, {240u, 8}}) {
        ByteWriter out;
        WriteTimeMap(out, MakeVobus(minutes * 100));
        ByteReader in(out.Data());
        in.Seek(4);
        EXPECT_EQ(in.U32Be(), out.Size() - 1);
        in.Seek(in.U32Be());
        EXPECT_EQ(in.U16Be() >> 8, unit);
        const size_t entries = in.U16Be();
        EXPECT_LE(entries, 2048u);
        EXPECT_EQ(entries * 4, in.Remaining());
        // The third entry lies 3 seconds in for unit 1, which is five VOBUs or sector 50.
        in.Skip(2 * 4);
        EXPECT_EQ(in.U32Be(), 50u * unsigned(unit)) << "three units in";
    }
}

TEST(DvdProgramChain, StoresTimesInBcdAndColoursWithRedDifferenceFirst)
{
    // The last byte holds the rate bits and the frame in BCD: 40 ms is frame 1 at 25 per second,
    // and 999 ms is cut to frame 29.
    EXPECT_EQ(EncodeDvdPlaybackTime(3'723'040 * kTicksPerMs, {.pal = true}), 0x01020341u);
    EXPECT_EQ(EncodeDvdPlaybackTime(45'296'999 * kTicksPerMs, {.pal = false}), 0x123456E9u);

    const VobuTable vobus = MakeVobus(1);
    ByteWriter out;
    WritePgc(out, {.commands = {}, .cells = {vobus}}, {});
    ByteReader in(out.Data());
    in.Seek(0xA4);
    EXPECT_EQ(in.U32Be(), 41u << 16 | 110 << 8 | 240) << "blue";
}

} // namespace
} // namespace tolvane::dvd
