// The program itself, from its command line to a Blu-ray disc that plays.
#include "tests/e2e/video/video_project.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::HasSubstr;

// The project holds the same 0.4 s clip for each title, so it is the playlist and clip numbers
// that tell the second title from the first.
TEST(VideoBluRayRun, BurnsAProjectWhoseMenuPlaysTheSecondTitle)
{
    const std::string clip = MakeClip("a.mp4", {.seconds = 0.4});
    RunTool({BuildPath("bin/tolvane"), "-hide", "-exit", "-drive", "v.iso", "-burn", "-load",
             WriteVideoProject(CompilationType::VideoBluRay, clip, "gradient_list")});

    EXPECT_THAT(RunTool({BuildPath("test-bin/bluray_player"), TestPath("v.iso"), "menu", "down", "enter", "watch"}),
                HasSubstr("playlist 1002: clips 00002, 400 ms"));
    // The streams made for the disc must be gone from the caches folder once the run has ended.
    EXPECT_THAT(ListTree(GetCachesFolder()), testing::Not(testing::Contains(HasSubstr(".m2ts"))));
}

} // namespace
} // namespace tolvane::test
