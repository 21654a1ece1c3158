/*
 * Drives a number input and a track bar both as a user and as the owning program, then reads back
 * the commands, values and tips that follow. The number input is a pair of ids, 40 for the up-down
 * control and 41 for its text field. TakeCommands empties the queue as it reads, so an expectation
 * covers what was sent since the call before it.
 */
#include "control_fixture.h"

namespace tolvane {
namespace {

class NumberInput : public ControlTest {
protected:
    NumberInput()
    {
        window.AddUpDownInput(40, {}, 10, 10, 100);
        window.SetUpDownRange(40, 1, 10);
    }
};

TEST_F(NumberInput, SendsItsOwnIdForTheUserAndTheFieldsForTheProgram)
{
    window.SetUpDownValue(40, 9);
    EXPECT_EQ(window.TakeCommands(), Commands{41});
    user.Click(40, {95, 4});
    EXPECT_EQ(window.TakeCommands(), (Commands{41, 40}));
    // The first click took 9 to 10, the end of the range, so this one must leave the value at 10.
    user.Click(40, {95, 4});
    EXPECT_EQ(window.GetUpDownRawValue(40), 10);
    window.TakeCommands();

    user.Type(41, "3");
    window.LoseEditControlFocus();
    EXPECT_EQ(window.TakeCommands(), (Commands{40, 41, 41}));
}

TEST_F(NumberInput, KeepsANumberOutOfRangeAndNamesTheRange)
{
    user.Type(41, "15");
    user.PressKey(kKeyReturn);
    EXPECT_EQ(window.GetBubbleTipText(), "Please input a number between 1 and 10");
    // The same 15 reads as 10 through the clamped getter and as 15 through the raw one, so the
    // typed number is not lost.
    EXPECT_EQ(window.GetUpDownValue(40), 10);
    EXPECT_EQ(window.GetUpDownRawValue(40), 15);

    user.Click(40, {20, 10});
    EXPECT_EQ(window.GetBubbleTipText(), "");
}

TEST_F(NumberInput, TakesFractionsOnceConfigured)
{
    NumberInputParams params;
    params.SetMaximum(5); // too early
    params.Apply(window, 40);
    user.Type(41, "0.001");
    user.PressKey(kKeyReturn);
    EXPECT_EQ(window.GetBubbleTipText(), "Please input a number between 0.002 and 3600.000");

    user.Type(41, "1.23456");
    user.PressKey(kKeyReturn);
    user.PressKey(kKeyUp);
    // 1.23456 plus a step of 0.1 is 1.33456, which three decimals show as 1.335.
    EXPECT_EQ(window.GetItemText(41), "1.335");
}

using TrackBar = ControlTest;

TEST_F(TrackBar, ReportsOnlyTheUserAndCountsFromTheLeftOrTheTop)
{
    window.AddTrackBar(1);
    window.SetTrackBarRange(1, 0, 1000);
    window.SetTrackBarCommand(1, 7);
    for (const PixelRect rect : {PixelRect{10, 10, 200, 20}, PixelRect{10, 10, 20, 200}}) {
        window.MoveControl(1, rect);
        // Going back to 300 gives the click a change to report in the second, upright pass too,
        // since the first pass ends at 1000.
        window.SetTrackBarPos(1, 300);
        EXPECT_EQ(window.TakeCommands(), Commands{});
        user.Click(1, {rect.width - 5, rect.height - 5});
        EXPECT_EQ(window.GetTrackBarPos(1), 1000);
        EXPECT_EQ(window.TakeCommands(), Commands{7});
    }
}

} // namespace
} // namespace tolvane
