/*
 * Builds QMenu actions from menu items and stores each item's command in its action, where
 * CommandOf() finds it again. The menu bar and pop-up menus share this filling. A pop-up returns
 * the chosen command to its caller and does not send it.
 */
#include "gui/widgets/native_menu.h"

#include "gui/widgets/qt_conversions.h"
#include "gui/widgets/qt_paint.h"

#include <QMenu>
#include <QPointer>

namespace tolvane {
namespace {

QAction* AddAction(QMenu& menu, const MenuItem& item)
{
    if (item.kind == MenuItem::Kind::Separator)
        return menu.addSeparator();
    if (item.kind == MenuItem::Kind::Submenu) {
        QMenu* submenu = menu.addMenu(ToQtCaption(item.title));
        FillNativeMenu(*submenu, item.items);
        return submenu->menuAction();
    }
    // QMenu sets what follows a tab apart, in the column for shortcuts.
    const std::string shortcut = item.key.GetShortcutText();
    return menu.addAction(ToQtCaption(shortcut.empty() ? item.title : item.title + '\t' + shortcut));
}

} // namespace

void FillNativeMenu(QMenu& menu, const std::vector<MenuItem>& items)
{
    menu.clear();
    // clear() removes the actions but not the submenus, which are children of the menu and would
    // pile up with every refill.
    qDeleteAll(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    menu.setToolTipsVisible(true);
    for (const MenuItem& item : items) {
        QAction* action = AddAction(menu, item);
        action->setData(item.command);
        action->setEnabled(item.enabled);
        action->setVisible(item.visible);
        // Only a checked item is checkable, so the others show no empty box.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setIcon(ToQIcon(item.image));
        action->setToolTip(ToQtToolTip(item.toolTip));
    }
}

namespace {

// The innermost point alive, or null. Each object remembers the one before it, so they must end in
// the reverse order of their creation, as nested scopes do.
const KeyboardMenuPoint* g_keyboardMenuPoint = nullptr;

} // namespace

KeyboardMenuPoint::KeyboardMenuPoint(PixelPoint screenPoint)
    : m_point(screenPoint), m_previous(std::exchange(g_keyboardMenuPoint, this))
{}

KeyboardMenuPoint::~KeyboardMenuPoint()
{
    g_keyboardMenuPoint = m_previous;
}

const PixelPoint* KeyboardMenuPoint::Get()
{
    return g_keyboardMenuPoint ? &g_keyboardMenuPoint->m_point : nullptr;
}

int CommandOf(const QAction* action)
{
    return action ? action->data().toInt() : kNoCommand;
}

int ShowPopupMenu(const LMenu& menu, ViewHandle owner, PixelPoint screenPoint, bool toTheLeft)
{
    if (!owner || menu.GetItemCount() == 0)
        return kNoCommand;

    // It is the owner's child, so that Wayland knows what it belongs to, and may be deleted with it while it is open.
    const QPointer<QMenu> popup = new QMenu(owner->window());
    FillNativeMenu(*popup, menu.GetItems());
    // The width is known only once the menu is filled. To the left of x = 500, a menu 120 wide
    // starts at 380.
    const int x = screenPoint.x - (toTheLeft ? popup->sizeHint().width() : 0);
    // Runs an event loop until the menu closes. Dismissed without a choice, it gives a null action
    // and so kNoCommand.
    const int command = CommandOf(popup->exec({x, screenPoint.y}));
    // Does nothing if the owner's window has already taken the menu with it, as the pointer is
    // null then.
    delete popup;
    return command;
}

} // namespace tolvane
