// The program on a real display, with real input.
#include "base/file_system.h"
#include "tests/gui/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

TEST(FirstRun, LeadsFromTheNewDiscDialogToABurnedAudioCd)
{
    const std::string mainWindow = "Tolvane by Qor Software - Untitled.tvp";
    const SimulatedDrive drive("A", "CD-R");
    const Desktop desktop;
    const GalleryRun program = desktop.Start({BuildPath("bin/tolvane")});

    ASSERT_TRUE(desktop.WaitForActiveWindow("Select a New Disc to Burn"));
    desktop.Xdotool({"key", "Return"});
    ASSERT_TRUE(desktop.WaitForActiveWindow(mainWindow));

    // A second launch adds the track, and opens the burn dialog.
    const GalleryRun second = desktop.Start({BuildPath("bin/tolvane"), MakeTone("song.flac"), "-burn"});
    ASSERT_TRUE(desktop.WaitForActiveWindow("Burn Audio CD"));
    ASSERT_TRUE(WaitUntil([&] {
        if (!drive.WasAskedToRecord())
            desktop.Xdotool({"key", "Return"});
        return drive.IsTrayOpen();
    }));
    EXPECT_TRUE(FileExists(drive.PathOf("disc.cue")));
}

} // namespace
} // namespace tolvane::test
