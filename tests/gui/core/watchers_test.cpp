/*
 * Swaps the disc of a simulated drive and checks which commands the watching window receives, and
 * in what order.
 */
#include "tests/gui/support/driver.h"
#include "tests/support/simulated_drives.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

TEST(DiskWatcher, ReportsDiscsThatComeAndGoButNotOneThatWasThere)
{
    enum { kAppeared = 1, kDisappeared };
    test::SimulatedDrive drive("A", "CD-R");
    TestWindow window;
    std::vector<int> commands;
    window.onCommand = [&](int command) { commands.push_back(command); };
    window.SetVolumeAppearedCommand(kAppeared);
    window.SetVolumeDisappearedCommand(kDisappeared);

    // The CD-R was in the drive before the window existed. Were it reported too, kAppeared would
    // come first and the final comparison would fail.
    drive.RemoveDisc();
    ASSERT_TRUE(Eventually([&] { return commands.size() == 1; }));
    drive.InsertBlank("DVD+R");
    ASSERT_TRUE(Eventually([&] { return commands.size() == 2; }));
    EXPECT_THAT(commands, testing::ElementsAre(kDisappeared, kAppeared));
}

} // namespace
} // namespace tolvane
