// What an instance that stays open holds once its jobs are over.
#include "base/file.h"
#include "base/local_socket.h"
#include "base/text.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

// A sanitizer's allocator keeps what is freed for a while, to catch late uses of it: what it holds says nothing of
// ours.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif

// Its resident size now, in MiB.
double ResidentMiB(int processId)
{
    const std::string status = ReadText(FormatString("/proc/%d/status", processId));
    return double(ParseNumber(SkipPast(status, "\nVmRSS:"))) / 1024;
}

TEST(RestingInstance, GivesBackWhatAVideoJobTook)
{
    // Pictures of this size take a Blu-ray title's encoder and decoder some hundreds of megabytes on every core.
    const std::string clip = MakeClip("clip.mp4", {.seconds = 2, .size = "1280x720"});
    std::optional<ChildProcess> instance =
        ChildProcess::Start({BuildPath("bin/tolvane"), "-hide"}, {.folder = TestPath()});
    ASSERT_TRUE(instance);
    ASSERT_TRUE(WaitUntil([] { return bool(ConnectPipe("Tolvane")); }));
    const double before = ResidentMiB(instance->Id());

    const ProgramResult burn = TryTool({BuildPath("bin/tolvane"), "-hide", "-clear", "-type", "videobluray", "-file",
                                        clip, "-drive", TestPath("disc.iso"), "-burn"});
    ASSERT_EQ(burn.exitCode, 0) << burn.errors;
    const double after = ResidentMiB(instance->Id());

    // Libraries that the job loaded, and what they set up once, stay; the job's buffers do not.
    if (kOwnAllocator) {
        EXPECT_LT(after - before, 64) << "before the job " << before << " MiB, after it " << after << " MiB";
    }
    EXPECT_EQ(TryTool({BuildPath("bin/tolvane"), "-hide", "-exit"}).exitCode, 0);
    EXPECT_TRUE(WaitUntil([&] { return !instance->IsRunning(); }));
}

} // namespace
} // namespace tolvane::test
