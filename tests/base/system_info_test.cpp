/*
 * Checks how much memory a process is told it may still use, under its own resource limits and
 * under those of its control groups. The first test lowers a real limit in a forked child and has
 * the child judge the answer; the second writes small trees of control group files and compares
 * the room computed from them.
 */
#include "base/file.h"
#include "base/format.h"
#include "base/system_info.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

constexpr uint64_t kMegabyte = 1 << 20;

// The line break before the name ties the match to the start of a line. The kernel gives these
// sizes in kB: "VmRSS:   1234 kB" parses to 1234, as ParseNumber skips the blanks and ignores the
// unit, and gives 1,263,616 bytes.
uint64_t StatusBytes(std::string_view name)
{
    const std::string status = ReadText("/proc/self/status");
    return uint64_t(ParseNumber(SkipPast(status, FormatString("\n%s:", name)))) * 1024;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

// Under either limit, a process that has little room left must not be promised more.
TEST(UsableMemory, KeepsWithinTheLimitsOfDataAndAddressSpace)
{
    if (kUnderSanitizer)
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such limits";
    const std::pair<int, const char*> limits[] = {{RLIMIT_AS, "VmSize"}, {RLIMIT_DATA, "VmRSS"}};
    for (const auto& [resource, usage] : limits) {
        SCOPED_TRACE(usage);
        // A lowered limit would hamper the tests that follow, so only a child gets it. Its verdict
        // travels in the exit status, and _exit keeps it from running the parent's exit handlers
        // or flushing its copied buffers.
        const pid_t child = fork();
        if (child == 0) {
            // Read first so that the hard limit goes back unchanged; only the soft one is lowered.
            rlimit limit = {};
            getrlimit(resource, &limit);
            limit.rlim_cur = StatusBytes(usage) + 64 * kMegabyte;
            // The process may give back a few pages between reading its size and the call.
            const bool kept = setrlimit(resource, &limit) == 0 && GetUsableMemory() <= 65 * kMegabyte &&
                              !CanAllocate(100 * kMegabyte);
            _exit(kept ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal counts as a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// Both versions of the interface, a limit of a group above ours, and the file cache that a group can give back.
TEST(UsableMemory, CountsTheLimitsOfTheControlGroups)
{
    WriteTestFile("v1/memory/outer/memory.limit_in_bytes", "600000000\n");
    WriteTestFile("v1/memory/outer/memory.usage_in_bytes", "0\n");
    WriteTestFile("v1/memory/outer/inner/memory.limit_in_bytes", "1000000000\n");
    WriteTestFile("v1/memory/outer/inner/memory.usage_in_bytes", "900000000\n");
    WriteTestFile("v1/memory/outer/inner/memory.stat",
                  "cache 1\ntotal_inactive_file 300000000\ntotal_active_file 100000000\ntotal_rss 5\n");
    // The inner group uses 900 of 1000 million, of which 300 + 100 million are file cache, so it
    // has 500 million left. The outer one has 600 million, and the smaller room counts.
    EXPECT_EQ(GetControlGroupRoom("4:memory:/outer/inner\n3:cpu,cpuacct:/", TestPath("v1")), 500'000'000u);
    // No line names the memory controller, so no limit is found.
    EXPECT_EQ(GetControlGroupRoom("4:cpu:/outer/inner\n", TestPath("v1")), UINT64_MAX);

    WriteTestFile("v2/unified/a/memory.max", "2000000\n");
    WriteTestFile("v2/unified/a/memory.current", "2500000\n");
    WriteTestFile("v2/unified/a/memory.stat", "anon 2000000\ninactive_file 500000\n");
    WriteTestFile("v2/unified/a/b/memory.max", "max\n");
    // Group b has no limit of its own, so a decides: 2,500,000 less 500,000 of cache fills its
    // 2,000,000 exactly.
    EXPECT_EQ(GetControlGroupRoom("1:name=systemd:/\n0::/a/b\n", TestPath("v2")), 0u);
    WriteTestFile("v2/unified/a/memory.stat", "inactive_file 1500000\n");
    // Now 1,500,000 can be given back, so 1,000,000 is in use and as much is left.
    EXPECT_EQ(GetControlGroupRoom("0::/a/b\n", TestPath("v2")), 1'000'000u);
    EXPECT_EQ(GetControlGroupRoom("0::/\n", TestPath("v2")), UINT64_MAX);
}

} // namespace
} // namespace tolvane::test
