#include "platform/media_watcher.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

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

// A disc changed while the drives were being listed, as when one is swapped for another.
TEST(MediaWatcher, TellsOfADiscThatChangedWhileEventsWereOff)
{
    SimulatedDrive drive("A", "CD-R");
    std::atomic<int> appeared = 0;
    const MediaWatcher watcher([&](MediaEvent event) { appeared += event == MediaEvent::Appeared; });
    {
        const DiskEventsPause pause;
        drive.InsertBlank("CD-RW");
        // Nothing tells when the watcher has looked at the drive; it looks every 50 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(appeared, 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return appeared == 1; }, 10'000));
}

} // namespace
} // namespace tolvane::test
