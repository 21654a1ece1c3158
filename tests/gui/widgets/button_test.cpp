/*
 * Checks which commands push buttons, radio buttons, check boxes and links send, in what order,
 * and how their texts are drawn. The tests add controls to a window, work them through simulated
 * input and compare what TakeCommands returns. That call also empties the record, so a comparison
 * covers just the input since the one before.
 */
#include "control_fixture.h"

#include "gui/paint/paint_context.h"
#include "tests/gui/support/pixels.h"

namespace tolvane {
namespace {

using Buttons = ControlTest;

TEST_F(Buttons, SendTheirIdOnlyForAReleaseInside)
{
    window.AddPushButton(12, "Go", 10, 10, 90, 21);
    Press(12, {5, 5});
    EXPECT_EQ(window.updates, 1);
    // x = 200 lies beyond the button's width of 90, so the release counts as outside and sends
    // nothing.
    MoveTo(12, {200, 5});
    Release(12, {200, 5});
    EXPECT_EQ(window.TakeCommands(), Commands{});

    user.Click(12);
    EXPECT_EQ(window.TakeCommands(), Commands{12});
    window.EnableControl(12, false);
    user.Click(12);
    EXPECT_EQ(window.TakeCommands(), Commands{});
}

TEST_F(Buttons, WithPushCommandsReportTheReleaseAnywhere)
{
    window.AddButtonAt(12, "Rewind", {}, 10, 10, 90, 21);
    LCoolButtonContainer buttons;
    buttons.SetWindow(&window);
    // The second argument is the command for the release and the third the one for the press: the
    // press sends 10, the release 11, and the button's own id 12 follows even when the pointer has
    // left it.
    buttons.SetPushCommands(12, 11, 10, true);

    Press(12, {5, 5});
    EXPECT_EQ(window.TakeCommands(), Commands{10});
    MoveTo(12, {200, 5});
    Release(12, {200, 5});
    EXPECT_EQ(window.TakeCommands(), (Commands{11, 12}));
    user.Click(12);
    EXPECT_EQ(window.TakeCommands(), (Commands{10, 11, 12}));
}

TEST_F(Buttons, TheArrowOfADropDownHasItsOwnCommand)
{
    window.AddButtonEx(12, "Add", {}, 10, 10, 90, 21, true);
    window.SetControlCommand(12, CommandKey::Down, 13);
    // On a button 90 pixels wide, x = 80 hits the arrow and x = 20 the body.
    user.Click(12, {80, 10});
    user.Click(12, {20, 10});
    EXPECT_EQ(window.TakeCommands(), (Commands{13, 12}));
}

TEST_F(Buttons, RadioButtonsExcludeEachOtherUpToTheNextGroupBox)
{
    for (const int id : {1, 2, 3, 4}) {
        if (id == 4)
            window.AddGroupBox(9, "Other", 0, 0, 300, 300);
        window.AddRadioButton(id, "Choice", 10, 30 * id, 100, 21);
    }
    // The group box added before id 4 splits the buttons into the sets 1 to 3 and 4 alone.
    // Clicking 2 therefore clears 1 and leaves 4 checked, so the even ids end up on. The second
    // click sends the command again but does not take the check away.
    window.SetButtonCheck(1, true);
    window.SetButtonCheck(4, true);
    user.Click(2);
    user.Click(2);

    EXPECT_EQ(window.TakeCommands(), (Commands{2, 2}));
    for (const int id : {1, 2, 3, 4})
        EXPECT_EQ(window.IsButtonChecked(id), id % 2 == 0) << id;
    window.SetButtonCheck(2, false);
    EXPECT_FALSE(window.IsButtonChecked(2));
}

TEST_F(Buttons, TabReachesARadioSetOnceAndTheArrowsMoveItsCheck)
{
    window.AddTextInput(1, {}, 10, 10, 100);
    for (const int id : {2, 3, 4, 5})
        window.AddRadioButton(id, "Choice", 10, 30 * id, 100, 21);
    window.AddCheckBox(6, "Verify", 10, 200, 100, 21);
    window.EnableControl(5, false);
    window.SetButtonCheck(3, true);
    const auto focused = [&](int id) { return GetFocusedView() == user.Find(id); };

    user.Focus(1);
    user.PressKey(kKeyTab);
    EXPECT_TRUE(focused(3));
    user.PressKey(kKeyTab);
    EXPECT_TRUE(focused(6));
    user.PressKey(kKeyShift | kKeyTab);
    EXPECT_TRUE(focused(3));

    // The check goes round, over the disabled button.
    user.PressKey(kKeyDown);
    user.PressKey(kKeyDown);
    EXPECT_TRUE(focused(2));
    EXPECT_TRUE(window.IsButtonChecked(2));
    EXPECT_FALSE(window.IsButtonChecked(3));
    // From 2, Up goes round backwards over the disabled 5 to 4, and Left then reaches 3.
    user.PressKey(kKeyUp);
    user.PressKey(kKeyLeft);
    EXPECT_TRUE(window.IsButtonChecked(3));
    // The leading 1 comes from the text field as the focus leaves it; the rest are the radio
    // buttons in the order the arrows checked them, while the Tab stops add none.
    EXPECT_EQ(window.TakeCommands(), (Commands{1, 4, 2, 4, 3}));

    user.Focus(1);
    user.PressKey(kKeyTab);
    EXPECT_TRUE(focused(3));
}

TEST_F(Buttons, AClickCommitsTheEditFirstAndTheHandlerSeesTheNewState)
{
    window.AddTextInput(1, {}, 10, 10, 100);
    window.AddCheckBox(2, "Verify", 10, 40, 100, 21);
    user.Focus(1);
    // The field's command 1 must arrive while the box is still unchecked, and the box's own 2 once
    // it is checked.
    window.onCommand = [&](int command) { EXPECT_EQ(window.IsButtonChecked(2), command == 2); };
    user.Click(2);
    EXPECT_EQ(window.TakeCommands(), (Commands{1, 2}));
    window.onCommand = nullptr;
}

TEST_F(Buttons, ALinkWithoutUrlSendsItsId)
{
    window.AddHyperlinkURLAt(5, "More", "https://example.org/", 10, 10, 100);
    window.ClearHyperlinkURL(5);
    user.Click(5);
    EXPECT_EQ(window.TakeCommands(), Commands{5});
}

// Were a text read as markup or for mnemonics, it would look like what is left of it.
TEST_F(Buttons, MarkupAndAmpersandsAreShownAsTheyStand)
{
    const std::function<void(int, std::string_view)> makers[] = {
        [&](int id, auto text) { window.AddPushButton(id, text, 0, 0, 150, 21); },
        [&](int id, auto text) { window.AddCheckBox(id, text, 0, 0, 150, 21); },
        [&](int id, auto text) { window.AddStaticTextAt(id, text, {}, 0, 0, 150, 21); },
        [&](int id, auto text) { window.AddGroupBox(id, text, 0, 0, 150, 40); },
    };
    int id = 0;
    for (const auto& make : makers) {
        // The rightmost column that differs from the control without a text.
        const auto textEnd = [&](std::string_view text) {
            make(++id, "");
            const QImage bare = user.Find(id)->grab().toImage();
            make(++id, text);
            const QImage shown = user.Find(id)->grab().toImage();
            int x = shown.width() - 1;
            while (x > 0 && shown.copy(x, 0, 1, shown.height()) == bare.copy(x, 0, 1, shown.height()))
                --x;
            return x;
        };
        // Equal ends would mean that the ampersand was swallowed or the tag taken as markup; the
        // margins of 2 and 6 pixels leave room for small differences in glyph width.
        EXPECT_GT(textEnd("<b>a&b"), textEnd("<b>ab") + 2) << id;
        EXPECT_GT(textEnd("<b>ab"), textEnd("ab") + 6) << id;
    }
}

TEST(CustomButton, IsDrawnByItsContainerAndStillSendsItsId)
{
    struct Container : LCoolButtonContainer {
        void PaintButton(LPaintContext& context, int id) override
        {
            // The id becomes the red part of the colour, so a pixel of (200, 0, 0) proves that the
            // container painted and that it was given id 200.
            context.FillRect({uint8_t(id), 0, 0}, context.GetBoundsRect());
        }
    } container;
    TestWindow window;
    window.AddButtonAt(200, "Play", {}, 10, 10, 60, 30);
    container.SetWindow(&window);
    container.DrawButtonCustom(200);
    EXPECT_EQ(PixelOf(window.GetControlHandle(200), 30, 15), (LGuiColor{200, 0, 0}));
    Driver(window).Click(200);
    EXPECT_EQ(window.TakeCommands(), Commands{200});
}

} // namespace
} // namespace tolvane
