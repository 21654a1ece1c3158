/*
 * Drives menus, shortcuts and a toolbar with simulated input and compares the commands that the
 * test window records. The fixture builds the shared main menu from one table and one key list and
 * also attaches itself as a key handler for the same keys, so a shortcut could arrive by two ways
 * but must count once. TakeCommands empties the record, so each check sees only what came since
 * the one before.
 */
#include "gui/core/key_handler.h"
#include "gui/core/main_menu.h"
#include "gui/core/toolbar.h"
#include "tests/gui/support/driver.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tolvane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// kUnlisted has a key in kKeys but no row in kTable, which makes it a shortcut without a menu
// item.
enum Command { kBurn = 1, kRemove, kRemoveAll, kRecent, kOpening, kUnlisted, kField = 100 };

// "&&" stands for a visible ampersand, and the part after the tab does not belong to the title by
// which an item is chosen. The row with -kRecent still sends kRecent.
constexpr MenuTableRow kTable[] = {
    BeginSubmenu("&File"), {kBurn, "&Burn && Verify\tCtrl+X"},
    kMenuSeparator,        BeginSubmenu("More"),
    {-kRecent, "Recent"},  kEndSubmenu,
    kEndSubmenu,           BeginSubmenu("Edit"),
    {kRemove, "Remove"},   {kRemoveAll, "Remove All"},
    kEndSubmenu,
};

constexpr Accelerator kKeys[] = {
    {kKeyCommand | 'X', kBurn},
    {kKeyBackspace, kRemove},
    {kKeyCommand | kKeyBackspace, kRemoveAll},
    {kKeyCommand | kKeyShift | '1', kUnlisted},
};

class MenuBar : public testing::Test, public LKeyHandler {
protected:
    MenuBar()
    {
        // The main menu is shared by all tests of the program, so whatever an earlier one left is
        // dropped first.
        MainMenu().Clear();
        MainMenu().BuildFromTable(kTable, kKeys);
        MainMenuInstall(window, kOpening);
        Attach(window);
    }

    bool OnKeyDown(LKey key) override { return HandleAcceleratorKey(window, key, kKeys); }

    TestWindow window;
    Driver user{window};
};

TEST_F(MenuBar, SendsTheChosenCommandAndLeavesTheClientAreaItsSize)
{
    EXPECT_EQ(window.GetClientSize(), (PixelSize{640, 480}));
    user.ChooseMenuItem({"File", "More", "Recent"});
    user.ChooseMenuItem({"File", "Burn & Verify"});
    // kOpening is sent once for each choice, ahead of the chosen command, even when the path goes
    // through a submenu.
    EXPECT_THAT(window.TakeCommands(), ElementsAre(kOpening, kRecent, kOpening, kBurn));
}

TEST_F(MenuBar, OpensFromTheKeyboard)
{
    user.PressKey(kKeyOption | 'E');
    // The menu may open after the key press has returned. This stops the test if it does not,
    // since the next line needs a popup to send its key to.
    ASSERT_TRUE(Eventually([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    EXPECT_THAT(window.TakeCommands(), ElementsAre(kOpening, kRemove));
}

TEST_F(MenuBar, AKeyFiresOnceAndOnlyWhileItsItemIsEnabled)
{
    // Delete works like the listed Backspace, kUnlisted fires without an item, and the quit key
    // works though kKeys does not contain it.
    for (const LKey key : {kKeyCommand | 'X', kKeyDelete, kKeyCommand | kKeyShift | '1', kKeyCommand | 'Q'})
        user.PressKey(key);
    EXPECT_THAT(window.TakeCommands(), ElementsAre(kBurn, kRemove, kUnlisted, kCommandQuit));

    MainMenu().EnableItem(kRemove, false);
    user.PressKey(kKeyBackspace);
    // Disabling is counted: after two calls a single EnableMainMenu leaves the menu off, so the
    // key does nothing until the second one.
    DisableMainMenu();
    DisableMainMenu();
    EnableMainMenu();
    user.PressKey(kKeyCommand | 'X');
    EnableMainMenu();
    EXPECT_THAT(window.TakeCommands(), IsEmpty());

    // Without the key handler the menu's own shortcut still sends the command.
    Detach();
    user.PressKey(kKeyCommand | 'X');
    EXPECT_THAT(window.TakeCommands(), ElementsAre(kBurn));
}

TEST_F(MenuBar, ATextFieldKeepsItsEditingKeys)
{
    window.AddTextInput(kField, {}, 10, 10, 200);
    user.Type(kField, "one two!");
    user.PressKey(kKeyBackspace);
    user.PressKey(kKeyCommand | kKeyBackspace);
    // Backspace removes "!", and with the command key it removes the word "two". Neither may reach
    // the menu as kRemove or kRemoveAll.
    EXPECT_EQ(window.GetItemText(kField), "one ");
    EXPECT_THAT(window.TakeCommands(), testing::Each(kField));
}

TEST(Menu, IsEditedByCommandAtAnyDepth)
{
    LMenu menu;
    menu.BuildFromTable(kTable, kKeys);
    // Building again replaces the first result, so there are still two menus.
    menu.BuildFromTable(kTable, kKeys);
    ASSERT_EQ(menu.GetItemCount(), 2);

    menu.InsertItemAfter(kRecent, 50, "After");
    menu.InsertItemBefore(kRecent, 51, "Before");
    menu.RemoveItem(kRecent);
    // The index 2 is "More", after the burn item and the separator. Both insertions find kRecent
    // inside it, so removing kRecent leaves 51 and then 50.
    EXPECT_THAT(menu.GetItems()[0].items[2].items,
                ElementsAre(testing::Field(&MenuItem::command, 51), testing::Field(&MenuItem::command, 50)));

    LMenu edit;
    edit.AddItem(52, "Undo");
    // "&Edit" matches the existing "Edit", whose two items are replaced by the single new one.
    menu.AddSubmenu(edit, "&Edit", true);
    ASSERT_EQ(menu.GetItemCount(), 2);
    EXPECT_EQ(menu.GetItems()[1].items.size(), 3u);
}

TEST(Menu, PopsUpAndSendsItsCommandBeforeItReturns)
{
    TestWindow window;
    LMenu menu(kKeys);
    menu.AddItem(kRemove, "Remove");
    menu.AddItem(kBurn, "Burn");
    Script script;
    // Has to be registered first, because the next call blocks while the menu is open.
    script.ChoosePopupItem("Burn");
    window.TrackPopupMenuAtPoint(menu, {300, 20});
    EXPECT_THAT(window.TakeCommands(), ElementsAre(kBurn));
}

TEST(Keys, HaveTheDesktopsNames)
{
    const std::pair<LKey, std::string> names[] = {{kKeyCommand | kKeyShift | 'S', "Ctrl+Shift+S"},
                                                  {kKeyCommand | kKeyShift | '1', "Ctrl+!"},
                                                  {kKeyOption | kKeyUp, "Alt+Up"},
                                                  {FunctionKey(3), "F3"},
                                                  {' ', "Space"},
                                                  {LKey(), ""}};
    for (const auto& [key, name] : names)
        EXPECT_EQ(key.GetShortcutText(), name);
}

TEST(Keys, ReachTheFirstHandlerAsKeysAndThenAsLatinCharacters)
{
    struct Handler : LKeyHandler {
        // Stays false because the counter is raised before the comparison, so the key goes on to
        // OnChar. Four keys are counted, but "Ж" and the shortcut do not arrive as characters.
        bool OnKeyDown(LKey) override { return ++keys == 0; }
        bool OnChar(char character) override { return !(typed += character).empty(); }
        int keys = 0;
        std::string typed;
    } first, second;
    TestWindow window;
    first.Attach(window);
    second.Attach(window);
    Driver(window).Type("aЖ!");
    Driver(window).PressKey(kKeyCommand | 'B');
    EXPECT_EQ(first.keys, 4);
    EXPECT_EQ(first.typed, "a!");
    EXPECT_EQ(second.keys, 0);
}

TEST(Toolbar, SendsAnItemsCommandOrItsDropDowns)
{
    constexpr ToolBarItem kItems[] = {{.command = kRemove, .label = "Remove"},
                                      {.kind = ToolBarItemKind::Separator},
                                      {.kind = ToolBarItemKind::Split, .command = kBurn, .label = "Burn"}};
    TestWindow window;
    LToolBar toolbar(window, kItems);
    toolbar.SetDropDownCommand(kBurn, kRecent);
    const auto click = [&](int x) {
        // Clicks through the native window, at window coordinates, so that Qt itself finds the
        // toolbar item that is hit.
        QTest::mouseClick(window.GetView()->window()->windowHandle(), Qt::LeftButton, {}, {x, 15});
    };

    click(toolbar.GetItemRect(kBurn).x + 5);
    // The right end of a split item is its arrow, which sends kRecent instead of kBurn.
    click(toolbar.GetItemRect(kBurn).Right() - 5);
    toolbar.EnableItem(kRemove, false);
    click(toolbar.GetItemRect(kRemove).x + 5);
    EXPECT_THAT(window.TakeCommands(), ElementsAre(kBurn, kRecent));

    EXPECT_GT(window.GetToolbarHeight(), 0);
    // The qualified name bypasses any override in the test window, so the base class carries out
    // the command.
    window.LWindow::OnCommand(kCommandToggleToolbar, 0);
    EXPECT_EQ(window.GetToolbarHeight(), 0);
}

} // namespace
} // namespace tolvane
