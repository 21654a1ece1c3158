#include "platform/media_watcher.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"

#include <atomic>
#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

TEST(MediaWatcher, ReportsDiscsThatComeAndGoButNotThoseAlreadyThere)
{
    SimulatedDrive loaded("A", "CD-R");
    SimulatedDrive empty("B");
    std::atomic<int> appeared = 0;
    std::atomic<int> disappeared = 0;
    const MediaWatcher watcher([&](MediaEvent event) { ++(event == MediaEvent::Appeared ? appeared : disappeared); });

    loaded.RemoveDisc();
    ASSERT_TRUE(WaitUntil([&] { return disappeared == 1; }));
    EXPECT_EQ(appeared, 0);
    empty.InsertBlank("BD-R");
    ASSERT_TRUE(WaitUntil([&] { return appeared == 1; }));
    EXPECT_EQ(disappeared, 1);
}

} // namespace
} // namespace tolvane::test
