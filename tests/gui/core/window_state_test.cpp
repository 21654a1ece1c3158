/*
 * Checks what a resizable window is told when it is minimised, restored or made full screen, and
 * which size its saved placement keeps. The window records its callbacks in laidOut and events,
 * and the tests wait on its state with Eventually because changes arrive later than the calls that
 * ask for them.
 */
#include "gui/core/resizable.h"
#include "tests/gui/support/driver.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using testing::ElementsAre;

enum Command { kMinimized = 1 };

class ResizableWindow : public LDialogWindow, public LResizable {
public:
    ResizableWindow()
    {
        minimizeCommand = kMinimized;
        CreateTopLevelWindow(300, 200, WindowStyle::Main);
        // Callbacks may come from here on; laidOut and events are already constructed, as members
        // are before the constructor's body.
        SetResizableHandler(this);
        PrepareAndShow(Placement::CenterOnScreen);
    }

    void OnSize(int width, int height) override { laidOut = {width, height}; }
    void OnMinimize() override { events.push_back("minimise"); }
    void OnRestore() override { events.push_back("restore"); }
    void OnCommand(int command, intptr_t) override
    {
        if (command == kMinimized)
            events.push_back("command");
    }

    PixelSize laidOut;
    std::vector<std::string> events;
};

TEST(WindowState, MinimisingAndRestoringAreReportedOnceEach)
{
    ResizableWindow window;
    window.Minimize();
    ASSERT_TRUE(Eventually([&] { return window.IsMinimized(); }));
    window.Show(true);
    ASSERT_TRUE(Eventually([&] { return !window.IsMinimized(); }));
    EXPECT_THAT(window.events, ElementsAre("minimise", "command", "restore"));
}

TEST(WindowState, FullScreenIsLaidOutAndNeverSavedAsThePlacement)
{
    ResizableWindow window;
    window.SavePlacement("Preview");
    window.SetFullScreen(true);
    ASSERT_TRUE(Eventually([&] { return window.laidOut.width == window.GetScreenArea().width; }));
    // Saved again under the same name while full screen. If this replaced the first placement, the
    // restore below would bring back the screen's size instead of 300 by 200.
    window.SavePlacement("Preview");
    window.SetFullScreen(false);
    EXPECT_TRUE(Eventually([&] { return window.laidOut == PixelSize{300, 200}; }));

    window.RestorePlacement("Preview", {100, 100}, {});
    EXPECT_EQ(window.GetClientSize(), (PixelSize{300, 200}));
}

} // namespace
} // namespace tolvane
