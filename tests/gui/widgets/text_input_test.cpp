/*
 * Types, pastes and selects in single-line inputs and edit views, and checks the resulting text,
 * the commands sent and the tips shown. Text arrives by two routes with different rules:
 * SetItemText stands for the program, and the user object's keys stand for a person. Type with an
 * id replaces what the control held, while Type without one goes to whatever has the focus.
 * TakeCommands clears the queue, and some tests call it just to drop the commands of their setup.
 */
#include "control_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tolvane {
namespace {

using TextInputs = ControlTest;

void CopyToClipboard(const char* text)
{
    QGuiApplication::clipboard()->setText(text);
}

TEST_F(TextInputs, ReportEveryChangeAndTheEndOfEditing)
{
    window.AddTextInput(1, {}, 10, 10, 100);
    window.AddTextInput(2, {.password = true}, 10, 40, 100);
    window.SetItemText(1, "a");
    window.SetItemText(2, "secret");
    // The plain input reports a text set by the program; the password input stays silent.
    EXPECT_EQ(window.TakeCommands(), Commands{1});

    window.SetControlCommandForKey(1, 7);
    user.Type(1, "bc");
    user.PressKey(kKeyTab);
    user.Type("x");
    // Each of the two keys sends the 7 set for changes, and Tab ends the editing with the
    // control's own id, 1. The "x" that lands in the password input adds nothing.
    EXPECT_EQ(window.TakeCommands(), (Commands{7, 7, 1}));
    EXPECT_EQ(window.GetItemText(1), "bc");
    EXPECT_TRUE(window.IsInputBeingEdited(2));
}

TEST_F(TextInputs, DigitsOnlyRefusesLettersAndSaysWhy)
{
    window.AddTextInput(1, {.digitsOnly = true}, 10, 10, 100);
    window.AddTextInput(2, {}, 10, 40, 100);
    window.SetTextLimit(1, 3);
    // A filter that refuses everything shows that it has no say in a digits-only input, where
    // digits still go in.
    window.SetInputFilter(1, [](std::string_view) { return false; });
    user.Type(1, "-1x23");
    // Of "-1x23" the x is refused, and the limit of 3 is reached with "-12", so the 3 is dropped
    // as well.
    EXPECT_EQ(window.GetItemInt(1), -12);
    EXPECT_TRUE(Eventually([&] { return window.GetBubbleTipText() == "You can only type a number here."; }));

    user.Type(2, "a");
    EXPECT_EQ(window.GetBubbleTipText(), "");
}

TEST_F(TextInputs, LimitsAndFiltersBindOnlyTheUser)
{
    window.AddTextInput(1, {}, 10, 10, 100);
    window.SetTextLimit(1, 3);
    window.SetItemText(1, "abcdef");
    user.Focus(1);
    user.PressKey(kKeyEnd);
    user.Type("g");
    user.PressKey(kKeyBackspace);
    // The program may exceed the limit of 3. From there "g" is refused but Backspace works,
    // although five characters are still too many.
    EXPECT_EQ(window.GetItemText(1), "abcde");

    window.AddTextInput(2, {}, 10, 40, 100);
    window.SetInputFilter(2, [](std::string_view text) { return text.find('/') == text.npos; });
    user.Type(2, "a/b");
    EXPECT_EQ(window.GetItemText(2), "ab");
}

TEST_F(TextInputs, APasteCommandReplacesPasting)
{
    window.AddTextInput(1, {}, 10, 10, 100);
    window.SetInputCommandForKey(1, 9);
    CopyToClipboard("code");
    user.Focus(1);
    user.PressKey(kKeyCommand | 'V');
    EXPECT_EQ(window.TakeCommands(), Commands{9});
    EXPECT_EQ(window.GetItemText(1), "");
}

TEST_F(TextInputs, SelectionsIncludeTheirLastCharacterAndSizesAreHonoured)
{
    window.AddTextInput(1, {}, 10, 10, 100);
    window.AddEditViewAt(2, {}, 10, 40, 200, 100);
    for (const int id : {1, 2}) {
        window.SetItemText(id, "abcdeé");
        // The text is seven bytes in UTF-8. A size of 7 does not hold them all, and the two-byte é
        // is left out whole rather than split.
        EXPECT_EQ(window.GetItemTextLen(id, 7), "abcde");
        user.Focus(id);
        // Both ends are part of the selection: 2 to 4 covers "cde", so typing "-" leaves "ab-é".
        window.SetEditSelection(id, 2, 4);
        user.Type("-");
        EXPECT_EQ(window.GetItemText(id), "ab-é");
    }
}

TEST_F(TextInputs, AnEditViewStopsShortOfItsLimitButCanAlwaysBeShortened)
{
    window.AddEditViewAt(1, {}, 10, 10, 200, 100);
    window.SetItemText(1, "abcdef");
    EXPECT_EQ(window.TakeCommands(), Commands{});

    window.SetTextLimit(1, 4);
    window.SetControlCommand(1, CommandKey::TextLimit, 8);
    user.Focus(1);
    user.PressKey(kKeyEnd);
    user.PressKey(kKeyBackspace);
    // Five characters still exceed the limit of 4, yet the deletion is accepted because it
    // shortens the text.
    EXPECT_EQ(window.GetItemText(1), "abcde");
    window.TakeCommands();

    user.Type(1, "wxyz");
    EXPECT_EQ(window.GetItemText(1), "wxy");
    // With a limit of 4 the view takes three characters. Each sends 1, and the refused "z" sends
    // the limit command, 8.
    EXPECT_EQ(window.TakeCommands(), (Commands{1, 1, 1, 8}));
}

TEST_F(TextInputs, AnEditViewConvertsWhatIsTypedAndPasted)
{
    // Each view gets "a1", Return and a paste of "B2", a break and "c". A single-line view ignores
    // Return but turns the pasted break into a space, and a digits-only view keeps just the 1 and
    // the 2.
    const std::pair<LEditFlags, std::string> cases[] = {
        {{.upperCase = true}, "A1\nB2\nC"}, {{.lowerCase = true}, "a1\nb2\nc"}, {{.digitsOnly = true}, "12"},
        {{.singleLine = true}, "a1B2 c"},   {{.readOnly = true}, ""},
    };
    CopyToClipboard("B2\nc");
    int id = 0;
    for (const auto& [flags, expected] : cases) {
        window.AddEditViewAt(++id, flags, 10, 10, 200, 100);
        user.Type(id, "a1");
        user.PressKey(kKeyReturn);
        user.PressKey(kKeyCommand | 'V');
        EXPECT_EQ(window.GetItemText(id), expected);
    }
}

} // namespace
} // namespace tolvane
