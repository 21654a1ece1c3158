/*
 * Shows the items of MainMenu() in a QMenuBar and turns picks and key presses into commands for
 * the window that holds the bar. Submenus start out empty and are filled from MainMenu() each time
 * they are about to open. The functions outside the class reach the bar through g_menuBar, which
 * holds the one installed last. A pick and a shortcut both end in Choose(), which commits a text
 * being edited before the command goes out.
 */
#include "gui/widgets/menu_bar.h"

#include "gui/core/main_menu.h"
#include "gui/widgets/application.h"
#include "gui/widgets/content_view.h"
#include "gui/widgets/key_events.h"
#include "gui/widgets/key_filter.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/native_menu.h"
#include "gui/widgets/native_window.h"

#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace tolvane {
namespace {

// The letters that menus of these titles have on every desktop.
struct UsualMnemonic {
    std::string_view title;
    char16_t letter;
};
constexpr UsualMnemonic kUsualMnemonics[] = {
    {"File", u'F'}, {"Edit", u'E'}, {"View", u'V'}, {"Window", u'W'}, {"Help", u'H'},
};

// Zero stands for a title without a usual letter, and callers test it as false.
char16_t UsualMnemonicOf(std::string_view title)
{
    const auto found = std::ranges::find(kUsualMnemonics, title, &UsualMnemonic::title);
    return found == std::end(kUsualMnemonics) ? 0 : found->letter;
}

// Marks the first letter of the title whose Alt key is still free, and takes that key. A title with a usual letter
// has taken it already.
QString WithMnemonic(std::string_view title, std::vector<Accelerator>& taken)
{
    QString caption = ToQtCaption(title);
    // "View" becomes "&View". Nothing is added to the taken keys here, because the constructor has
    // reserved the usual letters.
    if (const char16_t usual = UsualMnemonicOf(title))
        return caption.insert(caption.indexOf(QChar(usual)), u'&');
    for (qsizetype index = 0; index < caption.size(); ++index) {
        // Keys are compared as Alt plus the capital letter. With Alt+F and Alt+O taken, "Format"
        // becomes "Fo&rmat" and Alt+R is taken too.
        const LKey key = kKeyOption | caption[index].toUpper().unicode();
        if (caption[index].isLetter() && std::ranges::count(taken, key, &Accelerator::key) == 0) {
            taken.push_back({key});
            return caption.insert(index, u'&');
        }
    }
    // With no letter free, the caption stays as it is and no key is taken.
    return caption;
}

class MenuBar : public QMenuBar {
public:
    MenuBar(ContentView* content, int openingCommand) : m_content(content), m_openingCommand(openingCommand)
    {
        // Keeps the bar a widget inside the window instead of handing it to the desktop:
        // NativeWindow places it and makes room for its height.
        setNativeMenuBar(false);
        setEnabled(IsMainMenuEnabled());
        // The menu's own shortcuts and all usual letters are reserved before the first mnemonic is
        // chosen. Otherwise a "Format" standing before "File" would take Alt+F.
        std::vector<Accelerator> takenKeys = MainMenu().GetAccelerators();
        for (const MenuItem& item : MainMenu().GetItems()) {
            if (const char16_t usual = UsualMnemonicOf(item.title); usual && item.kind == MenuItem::Kind::Submenu)
                takenKeys.push_back({kKeyOption | usual});
        }
        for (const MenuItem& item : MainMenu().GetItems()) {
            if (item.kind == MenuItem::Kind::Submenu) {
                QMenu* menu = addMenu(WithMnemonic(item.title, takenKeys));
                menu->setEnabled(item.enabled);
                // The handler runs long after this loop, so it keeps a copy of the title, by which
                // Refresh() finds the submenu again.
                connect(menu, &QMenu::aboutToShow, this, [this, menu, title = item.title] { Refresh(*menu, title); });
            } else if (item.kind == MenuItem::Kind::Command) {
                addAction(ToQtCaption(item.title))->setData(item.command);
            }
        }
        // QMenuBar also emits this signal for actions inside its menus, so one connection serves
        // them all.
        connect(this, &QMenuBar::triggered, this, [this](const QAction* action) { Choose(CommandOf(action)); });
    }

    ContentView* Content() const { return m_content; }

    void Choose(int command) const
    {
        // The text is committed first, so that the command's handler finds it up to date.
        LoseEditControlFocus(m_content);
        SendCommand(m_content, command);
    }

private:
    void Refresh(QMenu& menu, const std::string& title) const
    {
        // Sent before the items are read, so that whatever its handler changes in MainMenu() shows
        // in this very opening. Zero or less means that there is no such command.
        if (m_openingCommand > 0)
            SendCommand(m_content, m_openingCommand);
        for (const MenuItem& item : MainMenu().GetItems()) {
            if (item.kind == MenuItem::Kind::Submenu && item.title == title)
                FillNativeMenu(menu, item.items);
        }
    }

    ContentView* m_content;
    int m_openingCommand;
};

// Becomes null by itself when the bar is deleted along with its window.
QPointer<MenuBar> g_menuBar;

bool IsEditingKey(const LKey& key)
{
    constexpr uint32_t kMovingAndDeleting[] = {kKeyLeft, kKeyRight,  kKeyUp,       kKeyDown,   kKeyHome,
                                               kKeyEnd,  kKeyPageUp, kKeyPageDown, kKeyDelete, kKeyBackspace};
    constexpr uint32_t kPlainKeys[] = {kKeyReturn, kKeyEnter, kKeyEscape, kKeyTab};
    constexpr uint32_t kShortcuts[] = {'A', 'C', 'V', 'X', 'Y', 'Z', kKeyShift | 'Z'};

    const uint32_t bare = key.WithoutModifiers();
    // These stay with the editor whatever the modifiers, so Shift+Left and Command+Left both
    // count.
    if (std::ranges::count(kMovingAndDeleting, bare))
        return true;
    if ((key.Modifiers() & ~kKeyShift) == 0)
        return !key.HasKeyCode() || std::ranges::count(kPlainKeys, bare);
    // The XOR clears the Command bit if it is set, and sets it if it is not, so only Command
    // combinations can match. Command+Shift+Z leaves Shift+Z, which is listed; Command+Option+C
    // keeps its Option bit and is not.
    return std::ranges::count(kShortcuts, key.code ^ kKeyCommand);
}

} // namespace

void InstallMenuBar(NativeWindow& window, int openingCommand)
{
    // The new bar is in place before the old one goes. The old one is deleted later, since a
    // command that it is still sending may have led here.
    const QPointer<MenuBar> previous = std::exchange(g_menuBar, new MenuBar(window.Content(), openingCommand));
    window.SetMenuBar(g_menuBar);
    if (previous)
        Application::DeleteWhenIdle(previous);
}

void EnableMenuBar(bool enable)
{
    if (g_menuBar)
        g_menuBar->setEnabled(enable);
}

bool DispatchMenuShortcut(const QObject* window, const QKeyEvent& event)
{
    if (!g_menuBar || !g_menuBar->isEnabled() || window != g_menuBar->window()->windowHandle())
        return false;
    // An open popup, a modal window or the bar itself, when it has the focus, gets its keys first.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget() || g_menuBar->hasFocus())
        return false;

    const LKey key = KeyEventToVirtualKey(event);
    const int command = FindAcceleratorCommand(MainMenu().GetAccelerators(), key);
    if (command == kNoCommand || (IsTextEditor(g_menuBar->window()->focusWidget()) && IsEditingKey(key)))
        return false;
    // The key of a disabled item is not used up and goes on to the widget.
    if (!MainMenu().IsItemEnabled(command))
        return false;

    // Committing the text and asking the key handler can both run code that ends the window, so
    // the bar is tested after each. The key counts as used up even if the bar is gone.
    const QPointer<MenuBar> bar = g_menuBar;
    LoseEditControlFocus(bar->Content());
    if (bar && !OfferKeyToHandler(bar->Content(), event) && bar)
        bar->Choose(command);
    return true;
}

bool IsCommandDisabledInMenuBar(const LWindowBase& window, int command)
{
    if (!g_menuBar || g_menuBar->Content() != window.GetContentView())
        return false;
    // A command without an item in the menu is not reported as disabled.
    const MenuItem* item = MainMenu().FindItem(command);
    return item && !(item->enabled && IsMainMenuEnabled());
}

} // namespace tolvane
