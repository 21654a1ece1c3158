/*
 * Checks pull-down lists, tab views and combo boxes: which entry is current after others come and
 * go, and which changes send a command. For pull-downs and combo boxes, changes made by code are
 * expected to be silent and the user's to report. Tabs differ: there a change of the front tab by
 * SelectTab reports as well.
 */
#include "control_fixture.h"

#include "gui/widgets/choice_views.h"
#include "gui/widgets/native_control.h"

namespace tolvane {
namespace {

using Choices = ControlTest;

TEST_F(Choices, APullDownKeepsItsSelectionAndReportsOnlyTheUser)
{
    window.AddPullDownList(1, 10, 10, 150, 21);
    window.AddPullDownItems(1, {"Auto", "", "44100 Hz", "48000 Hz"});
    // The empty text is not added, hence three entries, and nothing is selected at first.
    EXPECT_EQ(window.GetPullDownCount(1), 3);
    EXPECT_EQ(window.GetPullDownSelection(1), -1);

    window.SelectPullDownByText(1, "44100 Hz");
    // A second "Auto" is accepted and pushes the selected 44100 Hz from 1 to 2. The value 1ull <<
    // 40 needs more than 32 bits, so data cut short would not be found.
    EXPECT_EQ(window.InsertPullDownItem(1, 1, "Auto", 1ull << 40), 1);
    EXPECT_EQ(window.GetPullDownCount(1), 4);
    EXPECT_EQ(window.GetPullDownSelectedInt(1), 44100);
    EXPECT_EQ(window.FindPullDownItemByData(1, 1ull << 40), 1);
    // Deleting the selected entry hands the selection to the one before it.
    window.DeletePullDownItem(1, 2);
    EXPECT_EQ(window.GetPullDownSelection(1), 1);
    // The match minds case, and a text that is not found selects the first entry.
    window.SelectPullDownByText(1, "48000 hz");
    EXPECT_EQ(window.GetPullDownSelection(1), 0);
    EXPECT_EQ(window.TakeCommands(), Commands{});

    user.Focus(1);
    user.PressKey(kKeyDown);
    EXPECT_EQ(window.TakeCommands(), Commands{1});
    window.SelectPullDownItem(1, -1);
    EXPECT_EQ(window.GetPullDownSelectedText(1), "");
}

TEST_F(Choices, SeparatorsHaveNoIndexAndADisabledEntryCannotBePicked)
{
    window.AddPullDownList(1, 10, 10, 150, 21);
    window.AddPullDownItems(1, {"a", "b", "c"});
    auto& list = *FindControl<LNativePullDownList>(window, 1);
    list.InsertSeparatorAfter(0);
    list.AddSeparator();
    EXPECT_EQ(window.AddPullDownItemWithData(1, "d", 9), 3);
    EXPECT_EQ(window.GetPullDownCount(1), 4);
    EXPECT_EQ(window.FindPullDownItemByData(1, 9), 3);

    list.EnableEntry(1, false);
    window.SelectPullDownItem(1, 0);
    user.Focus(1);
    user.PressKey(kKeyDown);
    EXPECT_EQ(window.GetPullDownSelection(1), 2);

    list.SetEntryKey(3, kKeyCommand | 'D');
    // After the deletion "d" moves from 3 to 2, and its key must go with it.
    window.DeletePullDownItem(1, 0);
    user.PressKey(kKeyCommand | 'D');
    EXPECT_EQ(window.GetPullDownSelectedText(1), "d");
    EXPECT_EQ(window.TakeCommands(), (Commands{1, 1}));
}

TEST_F(Choices, ATabAnnouncesItsLeavingWhileItIsStillInFront)
{
    window.AddTabViewAt(1, 10, 10, 400, 200);
    window.InsertTab(1, {"One", "Two"});
    FindControl<LNativeTabView>(window, 1)->SetSelectingCommand(7);
    window.TakeCommands();
    std::vector<int> left;
    window.onCommand = [&](int) { left.push_back(window.GetCurrentTab(1)); };
    window.SelectTab(1, 1);
    user.Click(1, {15, 10});
    user.Click(1, {15, 10});
    user.Focus(1);
    user.PressKey(kKeyRight);
    // Each value is the tab being left: 0 by SelectTab, 1 by the first click, 0 by the arrow key.
    // The second click changes nothing and sends nothing.
    EXPECT_EQ(left, (std::vector{0, 1, 0}));
}

TEST_F(Choices, AComboBoxListsEachTextOnce)
{
    window.AddComboBox(1, 10, 10, 150);
    window.SetComboBoxNumeric(1);
    window.SetComboBoxCommandForKey(1, 7);
    window.AddComboBoxItems(1, {"64 (low)", "1200", "64 (low)"});
    EXPECT_EQ(window.AddComboBoxItem(1, "9", 2), -1);
    EXPECT_EQ(window.GetComboBoxCount(1), 2);
    EXPECT_EQ(window.GetComboBoxText(1), "");
    window.SetComboBoxInt(1, 1200);
    EXPECT_EQ(window.GetComboBoxSelection(1), 1);
    EXPECT_EQ(window.TakeCommands(), Commands{});
    EXPECT_EQ(window.GetBubbleTipText(), "");

    // The x is refused, which shows the tip, and leaving the field adds 35 to the list as entry 2.
    user.Type(1, "3x5");
    window.LoseEditControlFocus();
    EXPECT_EQ(window.FindComboBoxItem(1, "35"), 2);
    EXPECT_EQ(window.TakeCommands(), Commands{7});
    EXPECT_EQ(window.GetBubbleTipText(), "You can only type a number here.");

    // The selection covers the 5 of 35, so pasting 20 gives 320.
    window.SelectComboBoxText(1, 1, 1);
    window.PasteComboBoxText(1, "20");
    EXPECT_EQ(window.GetComboBoxInt(1), 320);
}

TEST_F(Choices, TabsReportOnlyAChangeOfTheFrontTab)
{
    window.AddTabViewAt(1, 10, 10, 400, 200);
    window.InsertTabPage(1, "R&D", 0);
    window.SetTabSelectionCommand(1, 7);
    window.InsertTab(1, {"One", "Two", "Three"});
    window.RemoveTab(1, 1);
    EXPECT_EQ(window.GetTabLabel(1, window.GetCurrentTab(1)), "R&D");
    EXPECT_EQ(window.TakeCommands(), Commands{});

    user.Click(1, {15, 10});
    EXPECT_EQ(window.GetCurrentTab(1), 0);
    // Three tabs are left, so index 7 ends up at the last, 2.
    window.SelectTab(1, 7);
    EXPECT_EQ(window.GetCurrentTab(1), 2);
    window.RemoveAllTabs(1);
    EXPECT_EQ(window.GetTabCount(1), 0);
    EXPECT_EQ(window.TakeCommands(), (Commands{7, 7}));
}

} // namespace
} // namespace tolvane
