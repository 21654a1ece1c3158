#include "codec/container_ends.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/mp4_edits.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <thread>

namespace tolvane {
namespace {

using namespace test;

// Boxes that hold others may nest as deeply as a file has bytes for. The walk reaches the innermost, on the main
// thread and on one of a thread's own stack alike, and judges it as it would at the top.
TEST(ContainerEnds, WalkBoxesNestedAsDeeplyAsAFileHasRoomFor)
{
    constexpr int kDeep = 100'000; // 800 KB of boxes
    const std::string made = TestPath("made.m4a");
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=0.2", "-c:a", "alac", made});
    const struct {
        std::string path;
        bool unfinished;
    } cases[] = {
        {made, false},
        {WriteWithNestedBoxes(made, "tracks.m4a", kDeep, "trak"), false},
        {WriteWithNestedBoxes(made, "movies.m4a", kDeep, "moov"), false},
        {WriteWithNestedBoxes(made, "cut.m4a", kDeep, "trak", true), true},
    };
    for (const auto& [path, unfinished] : cases) {
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(PassesWithinLimits([&] {
            LBufferedFileReader file(path);
            const bool onMainThread = AreBoxesUnfinished(file) == unfinished;
            bool onAnother = false;
            std::thread([&] {
                LBufferedFileReader again(path);
                onAnother = AreBoxesUnfinished(again) == unfinished;
            }).join();
            return onMainThread && onAnother;
        })) << path;
    }
}

} // namespace
} // namespace tolvane
