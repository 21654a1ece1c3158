/*
 * Opens real dialogs, embedded windows and message boxes, and compares their geometry, keyboard
 * order and return values with fixed expectations. Since a modal call blocks, each test registers
 * its script steps beforehand, and they act on the dialog once it is open. Most dialogs are built
 * from one shared form whose single field is surrounded by 16 pixel margins, and many expected
 * numbers follow from that. A step has to end its dialog by some route, or the modal call would
 * not return.
 */
#include "base/settings.h"
#include "gui/core/embedded_window.h"
#include "gui/core/key_dialog_window.h"
#include "gui/core/main_menu.h"
#include "gui/core/message_box.h"
#include "gui/core/optional_message_dialog.h"
#include "gui/widgets/qt_conversions.h"
#include "tests/gui/support/driver.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

namespace tolvane {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kField = 100;

// Has the signature that a template's createControls needs; the two integers are not used. The
// field is at least 300 by 200 and takes the surplus width but no surplus height. Without buttons
// the form needs 16 + 200 + 16 = 232 pixels of height.
void AddForm(LDialogWindow& window, int, int, bool withButtons)
{
    window.AddTextInputDefault(kField);
    window.GetLayout().BuildDialogFrame().AddControlRow(kField, {.minWidth = 300, .minHeight = 200, .weightX = 100});
    if (withButtons)
        window.AddOkCancelButtons();
}

// Qt treats "[*]" in a window title as the place of its modified mark. The first test looks for
// the title with these characters in it.
const LDialogGenData kForm{.title = "Form [*]", .createControls = AddForm};

TEST(Dialog, FromATemplateIsAsLargeAsItsLayoutAndButtonsNeed)
{
    LDialogWindow dialog;
    Script script;
    script.InDialog("Form [*]", [&](Driver& user) {
        EXPECT_EQ(dialog.GetControlRect(kField), (PixelRect{16, 16, 300, 200}));
        // The field ends at 16 + 300 = 316, and OK lines up with that edge. The buttons start no
        // higher than 16 + 200 + 16 = 232.
        EXPECT_EQ(dialog.GetControlRect(kCommandOk).Right(), 316);
        EXPECT_GE(dialog.GetControlRect(kCommandOk).y, 232);
        EXPECT_LT(dialog.GetControlRect(kCommandCancel).Right(), dialog.GetControlRect(kCommandOk).x);
        EXPECT_FALSE(IsMainMenuEnabled());
        user.Click(kCommandOk);
    });
    EXPECT_TRUE(dialog.DoModalFromTemplate(nullptr, kForm));
    EXPECT_TRUE(IsMainMenuEnabled());
    // The run leaves neither a window nor layout rows behind, so the same object can be run again
    // below.
    EXPECT_FALSE(dialog.IsWindow() || dialog.GetLayout().HasRows());

    script.InDialog("Form", [](Driver& user) { user.PressKey(kKeyEscape); });
    EXPECT_FALSE(dialog.DoModalFromTemplate(nullptr, kForm));
}

TEST(Dialog, ThatRefusesItsOkGivesTheKeyboardBackToTheField)
{
    // Accepts only a text that ends in "s": "Holiday" is refused twice, once by Return and once by
    // a click on OK, and "Holidays" passes.
    struct : LDialogWindow {
        bool OnOK() override { return GetItemText(kField).ends_with('s'); }
    } dialog;
    Script script;
    script.InDialog("Form", [&](Driver& user) {
        user.Type(kField, "Holiday");
        user.PressKey(kKeyReturn);
        user.Click(kCommandOk);
        // The next text is typed at whatever has the focus. If that were not the field, the dialog
        // would go on refusing and never close, so it is cancelled here.
        if (GetFocusedView() != user.Find(kField)) {
            ADD_FAILURE() << "the field has lost the keyboard";
            return dialog.EndDialog(kCommandCancel);
        }
        user.Type("s");
        user.PressKey(kKeyReturn);
    });
    EXPECT_TRUE(dialog.DoModalFromTemplate(nullptr, kForm));
}

// Tab meets the buttons in the order in which they stand, and the default button shows when it has the keyboard.
TEST(Dialog, TabMeetsCancelBeforeOkAndShowsWhereItIs)
{
    LDialogWindow dialog;
    Script script;
    script.InDialog("Form", [](Driver& user) {
        const auto looks = [&](int id) { return user.Find(id)->grab().toImage(); };
        user.Focus(kField);
        user.PressKey(kKeyTab);
        EXPECT_EQ(GetFocusedView(), user.Find(kCommandCancel));
        // Taken while Cancel has the focus, to be compared with the same button after the next
        // Tab.
        const QImage okWithoutFocus = looks(kCommandOk);
        user.PressKey(kKeyTab);
        EXPECT_EQ(GetFocusedView(), user.Find(kCommandOk));
        EXPECT_NE(looks(kCommandOk), okWithoutFocus);
        user.PressKey(kKeyEscape);
    });
    EXPECT_FALSE(dialog.DoModalFromTemplate(nullptr, kForm));
}

// Wherever a dialog creates its own button for the bottom row, Tab follows the row from the left.
TEST(Dialog, TabGoesAlongTheButtonRowAsItStands)
{
    constexpr int kExtra = 101;
    LDialogWindow dialog;
    // The controls are created in the order extra button, field, Help, then OK and Cancel, which
    // differs from the order in which the row shows them. Qt's own Tab order follows creation, so
    // the right order has to come from the layout of the buttons.
    const auto createControls = [](LDialogWindow& window, int, int, bool) {
        window.AddPushButtonAutoSize(kExtra, "Restore Defaults");
        AddForm(window, 0, 0, false);
        window.AddHelpButton(0, 0);
        window.AddOkCancelButtons();
    };
    ASSERT_TRUE(dialog.CreateFromTemplate({"Form", 500, 300, createControls}));
    dialog.LayoutDialogButtonsWithExtra(kExtra, 0, 0, 500, 300);
    Script script;
    script.InDialog("Form", [&dialog](Driver& user) {
        user.Focus(kField);
        // Starts below zero so that a first button at x = 0 would pass too. Each further button
        // must lie to the right of the one before.
        int left = -1;
        for (const int id : {kCommandHelp, kExtra, kCommandCancel, kCommandOk}) {
            user.PressKey(kKeyTab);
            EXPECT_EQ(GetFocusedView(), user.Find(id)) << "where Tab should reach " << id;
            EXPECT_GT(dialog.GetControlRect(id).x, left);
            left = dialog.GetControlRect(id).x;
        }
        user.PressKey(kKeyEscape);
    });
    EXPECT_FALSE(dialog.DoModal(nullptr, Placement::CenterOnScreen));
}

TEST(Dialog, EndedInOnInitRunsNoLoop)
{
    struct : LDialogWindow {
        // Even kCommandOk gives false here, because the dialog is ended before its loop starts. No
        // script is registered, so a loop that did start would have nobody to end it.
        void OnInit() override { EndDialog(kCommandOk); }
    } dialog;
    EXPECT_FALSE(dialog.DoModalWithCharSize(nullptr, 20, 5));
}

TEST(EmbeddedWindow, HasItsOwnIdsEndsItsDialogAndGoesWithIt)
{
    struct : LEmbeddedWindow {
        // Reads the field while the page is going away with its dialog, so the controls must still
        // exist when OnDestroy is called. The result is stored in the page object, which outlives
        // its window.
        void OnDestroy() override { typed = GetItemText(kField); }
        std::string typed;
    } page;
    LDialogWindow dialog;
    Script script;
    script.InDialog("", [&](Driver& user) {
        page.CreateWithLayout(dialog, kForm);
        // Ids are separate for each window: the dialog does not find the page's field, and the
        // page has been created without an OK button.
        EXPECT_FALSE(dialog.GetControlHandle(kField) || page.GetControlHandle(kCommandOk));
        user.Type(kField, "abc");
        // Ends the surrounding dialog, not just the page, and DoModalWithSize returns true for it.
        page.EndDialog(kCommandOk);
    });
    EXPECT_TRUE(dialog.DoModalWithSize(nullptr, 200, 200));
    EXPECT_EQ(page.typed, "abc");
    EXPECT_FALSE(page.GetView());
}

TEST(EmbeddedWindow, MakesRoomForAScrollBarOnlyWhileItNeedsOne)
{
    TestWindow window;
    LEmbeddedWindow page(false, true);
    page.CreateWithLayout(window, kForm);

    page.SetPosition({0, 0, 500, 100});
    // The form needs 232 pixels of height but gets 100, so the client area keeps 232 and scrolls.
    // The scroll bar takes some width, which leaves the field less than 500 - 32 = 468.
    EXPECT_EQ(page.GetClientSize().height, 232);
    EXPECT_LT(page.GetControlSize(kField).width, 468);

    page.SetPosition({0, 0, 500, 400});
    EXPECT_EQ(page.GetClientSize(), (PixelSize{500, 400}));
    EXPECT_EQ(page.GetControlSize(kField).width, 468);

    // A command that the page does not handle itself goes on to its parent window.
    page.SendCommandToSelf(kCommandHelp);
    EXPECT_THAT(window.TakeCommands(), ElementsAre(kCommandHelp));
}

TEST(Placement, StaysInReachWhateverWasSaved)
{
    TestWindow window;
    const PixelRect area = window.GetWorkArea();
    window.RestorePlacement("Window", {300, 200}, {100, 100});
    EXPECT_EQ(window.GetPosition(), (PixelPoint{200, 200}));

    // Every saved value is out of range. The largest int would also overflow if a width were added
    // to it.
    SetSettings("Window", {{"X", "2147483647"}, {"Y", "-5000"}, {"Width", "99999"}, {"Height", "-1"}});
    window.RestorePlacement("Window", {300, 200}, {100, 150});
    // The width is cut to the work area, so only its left edge is possible as x. The y of -5000 is
    // raised to the top, and the height of -1 to the minimum of 150.
    EXPECT_EQ(window.GetPosition(), (PixelPoint{area.x, area.y}));
    // The sides of its frame are in reach too.
    EXPECT_EQ(window.GetSize(), (PixelSize{area.width - window.GetFrameSidesWidth(), 150}));
    EXPECT_GT(window.GetFrameSidesWidth(), 0);
}

TEST(ResizableDialog, FollowsItsSizeStaysAboveItsParentAndReopensAsItWasLeft)
{
    struct : LResizableDialog {
        void OnInit() override { AddForm(*this, 0, 0, false); }
    } dialog;
    TestWindow parent;
    Script script;
    script.InDialog("", [&](Driver& user) {
        // A window manager keeps a window above its transient parent.
        EXPECT_EQ(dialog.GetView()->window()->windowHandle()->transientParent(),
                  parent.GetView()->window()->windowHandle());
        dialog.SetRect({50, 60, 532, 300});
        // The width of 532 less two margins of 16 leaves 500 for the field.
        EXPECT_EQ(dialog.GetControlSize(kField).width, 500);
        user.PressKey(kKeyCommand | 'W');
    });
    // This step serves the second pass of the loop below. It runs on the same object and has to
    // find the position and size that the first pass left.
    script.InDialog("", [&](Driver& user) {
        EXPECT_EQ(dialog.GetPosition(), (PixelPoint{50, 60}));
        EXPECT_EQ(dialog.GetControlSize(kField).width, 500);
        user.ClickCloseBox();
    });
    for (int run = 0; run < 2; ++run)
        EXPECT_FALSE(dialog.CreateChildWindow(&parent, "Dialog", 50, 20, 10, 5));
}

TEST(MessageBox, AnswersWithTheButtonsNumberAndTheCheckBox)
{
    LMessageBox box(nullptr, "Save it?", "Unsaved");
    box.buttons = {"Save", "Cancel", "R&D"};
    box.suppressionTitle = "Do not ask again";
    Script script;
    for (const int number : {1, 2, 3}) {
        // Button numbers start at 1 and the array at 0. The box is ticked only in the third round.
        // The title "R&D" has to be found with its ampersand.
        script.AnswerMessageBox("Save it?", box.buttons[number - 1], number == 3);
        EXPECT_EQ(box.Run(), number);
        EXPECT_EQ(box.suppressed, number == 3);
    }
    script.AnswerMessageBox("Really?", "Keep");
    EXPECT_TRUE(LMessageBox::AskSecondButton(nullptr, "Really?", "", "Keep", "Delete"));
}

TEST(MessageBox, ShowsMarkupLiterallyAndEscapeOnlyEverPressesTheEscapeButton)
{
    // Button numbers count from 1, and escapeButton 0 means that none is set. With "Erase" and
    // "Cancel" and no escape button, Escape does nothing and Return then presses button 1. With
    // "Cancel" set as button 3, Escape answers 3.
    struct Case {
        std::array<std::string, 3> buttons;
        int escapeButton;
        int answer; // to Escape, and then to Return if the box is still open
    };
    // A title does not make a button the escape button.
    for (const Case& each : {Case{{"OK"}, 0, 1}, Case{{"Erase", "No", "Cancel"}, 3, 3}, Case{{"Keep", "Delete"}, 0, 1},
                             Case{{"Erase", "Cancel"}, 0, 1}}) {
        LMessageBox box(nullptr, "<b>a&b", "<i>c&d");
        box.buttons = each.buttons;
        box.escapeButton = each.escapeButton;
        Script script;
        script.When([] { return QApplication::activeModalWidget(); },
                    [] {
                        QWidget* alert = QApplication::activeModalWidget();
                        for (const QLabel* label : alert->findChildren<QLabel*>())
                            EXPECT_TRUE(label->textFormat() == Qt::PlainText && !label->buddy());
                        QTest::keyClick(alert, Qt::Key_Escape);
                        // Gives the box half a second to close after Escape. Return follows only
                        // if it is still open, so the run ends in either case.
                        if (alert->isVisible() && !QTest::qWaitFor([&] { return !alert->isVisible(); }, 500))
                            QTest::keyClick(alert, Qt::Key_Return);
                    });
        EXPECT_EQ(box.Run(), each.answer) << each.buttons[0];
    }
}

// Whether every line of the text that the widget shows lies within the widget and within the window.
testing::AssertionResult ShowsAllOf(const QWidget& widget, const QString& text)
{
    const QRect inWindow(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
    if (!widget.window()->rect().contains(inWindow))
        return testing::AssertionFailure() << "the text runs past the window";
    // A label breaks its lines at spaces, so it is enough that each single word fits its width. A
    // view is measured by its laid out lines instead.
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        for (const QString& word : text.split(u' ')) {
            if (label->fontMetrics().horizontalAdvance(word) > label->contentsRect().width())
                return testing::AssertionFailure() << "a label cannot show " << FromQt(word.right(40));
        }
        return testing::AssertionSuccess();
    }
    const auto* view = qobject_cast<const QPlainTextEdit*>(&widget);
    if (!view || view->toPlainText() != text)
        return testing::AssertionFailure() << "not the whole text";
    int lines = 0;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        // A block is one paragraph and can be wrapped into several lines, so the count runs on
        // across all blocks.
        for (int line = 0; line < layout->lineCount(); ++line, ++lines) {
            if (layout->lineAt(line).naturalTextWidth() > view->viewport()->width())
                return testing::AssertionFailure() << "a line is wider than the box";
        }
    }
    // The lines must fit the visible height, and a scroll bar with any range would mean that
    // something is hidden.
    if (lines * view->fontMetrics().lineSpacing() > view->viewport()->height() ||
        view->verticalScrollBar()->maximum() > 0)
        return testing::AssertionFailure() << "the last lines are cut off";
    return testing::AssertionSuccess();
}

TEST(MessageBox, ShowsEveryCharacterOfANameWithoutSpaces)
{
    const std::string name = "/music/" + std::string(200, 'x') + "_very_long_name_without_spaces.wav";
    // The name has no space to break at, so it is tried once within a sentence and once alone.
    for (const std::string& text : {"The file " + name + " could not be added.", name}) {
        LMessageBox box(nullptr, text, "Unsupported File");
        Script script;
        script.When([] { return QApplication::activeModalWidget(); },
                    [&] {
                        QWidget* alert = QApplication::activeModalWidget();
                        EXPECT_LE(alert->width(), alert->screen()->availableGeometry().width());
                        const QWidget* shown = nullptr;
                        // The text may be shown by a label or by a text view, so all visible
                        // descendants are searched for either kind.
                        for (const QWidget* widget : alert->findChildren<QWidget*>()) {
                            const auto* label = qobject_cast<const QLabel*>(widget);
                            const auto* view = qobject_cast<const QPlainTextEdit*>(widget);
                            if (widget->isVisible() &&
                                ((label && label->text() == ToQt(text)) || (view && view->toPlainText() == ToQt(text))))
                                shown = widget;
                        }
                        if (shown)
                            EXPECT_TRUE(ShowsAllOf(*shown, ToQt(text))) << text.substr(0, 10);
                        else
                            ADD_FAILURE() << "the text is not shown";
                        // Pressed even after a failed check, since box.Run() would otherwise not
                        // return.
                        QTest::keyClick(alert, Qt::Key_Return);
                    });
        EXPECT_EQ(box.Run(), 1);
    }
}

TEST(OptionalMessageDialog, ReturnsTheChosenActionAndTheCheckBox)
{
    // The entry with the value 0 gets no control, which the script checks at index 2. The last
    // argument, 9, names the action that Return chooses.
    LOptionalMessageDialog dialog(nullptr, "Choose", "<b>a&b", "Detail",
                                  {{7, "First", "Note"}, {9, "Second"}, {0}, {5, "Unseen"}}, 9);
    dialog.showCheckBox = true;
    Script script;
    script.InDialog("Choose", [&](Driver& user) {
        EXPECT_THAT(user.VisibleText(), HasSubstr("<b>a&b"));
        EXPECT_FALSE(dialog.GetControlHandle(LOptionalMessageDialog::kFirstAction + 2));
        user.Click(LOptionalMessageDialog::kCheckBox);
        user.Click(LOptionalMessageDialog::kFirstAction);
    });
    EXPECT_EQ(dialog.DoModal(), 7);
    // One click has cleared the box, so it was ticked when the dialog opened.
    EXPECT_FALSE(dialog.checkState);

    script.InDialog("Choose", [](Driver& user) { user.PressKey(kKeyEscape); });
    EXPECT_EQ(dialog.DoModal(), -1);

    dialog.DisableCancel();
    script.InDialog("Choose", [](Driver& user) {
        // With cancelling disabled, Escape and the close box leave the dialog open, so Return
        // still reaches it and gives 9 instead of -1.
        user.PressKey(kKeyEscape);
        user.ClickCloseBox();
        user.PressKey(kKeyReturn);
    });
    EXPECT_EQ(dialog.DoModal(), 9);
}

} // namespace
} // namespace tolvane
