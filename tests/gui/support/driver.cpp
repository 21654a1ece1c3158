/*
 * Plays the user inside the test's own process by making Qt events, without a real mouse or
 * keyboard. The driver brings the window to the front, finds a control by id, maps a point in it
 * to the top-level window and sends most input there, so that Qt passes it on as it would real
 * input. Hovering and dropping files also send events straight to a widget. Handlers run during
 * these calls and may close the window, so several handles are weak and are checked again. The
 * test window records the commands that come of it, for tests to collect.
 */
#include "tests/gui/support/driver.h"

#include "base/text.h"
#include "gui/core/toolkit.h"
#include "gui/widgets/content_view.h"
#include "gui/widgets/key_events.h"
#include "gui/widgets/native_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QWindow>

namespace tolvane {
namespace {

constexpr int kPatienceMs = 60'000;

Qt::KeyboardModifiers ToQtModifiers(uint32_t modifiers)
{
    // A key sequence needs a key, so 'A' fills in and only the modifiers are kept.
    return ToKeySequence(modifiers | 'A')[0].keyboardModifiers();
}

QPoint InWindow(const QWidget* widget, PixelPoint point)
{
    // In a control at (50, 50) of the top-level widget, the point (3, 4) becomes (53, 54). Points
    // beyond the control's edge map just as well, which drags out of it rely on.
    return widget->mapTo(widget->window(), QPoint(point.x, point.y));
}

QWidget* FindInPages(const ContentView& view, int id)
{
    // The search goes down through all levels, so pages within pages are found. Hidden pages are
    // skipped, so a control there with the same id is not picked.
    for (const QWidget* child : view.findChildren<QWidget*>()) {
        const auto* page = dynamic_cast<const ContentView*>(child);
        if (page && page->isVisible() && page->Find(id))
            return page->Find(id);
    }
    return nullptr;
}

void SendKey(const QWidget* top, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    const QPointer<QWindow> window = top->windowHandle();
    QTest::simulateEvent(window, true, key, modifiers, text, false, 0);
    // The press may have closed the window. The weak pointer is null then, and no release is sent.
    if (window)
        QTest::simulateEvent(window, false, key, modifiers, text, false, 0);
}

QAction* FindAction(const QWidget& menu, const std::string& title)
{
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && GetMenuTextWithoutAccelerator(FromQt(action->text())) == title)
            return action;
    }
    return nullptr;
}

} // namespace

// Calls the condition again and again until it holds or a minute has passed, so the condition must
// bear being repeated.
bool Eventually(const std::function<bool()>& condition)
{
    // In slices, for conditions that come true without an event.
    constexpr int kSliceMs = 10;
    for (const QDeadlineTimer deadline(kPatienceMs); !deadline.hasExpired();) {
        if (WaitForCondition(condition, kSliceMs))
            return true;
    }
    return false;
}

TestWindow::TestWindow(int width, int height)
{
    CreateResizableWindow(width, height);
    PrepareAndShow(Placement::CenterOnScreen);
    BringToFront();
    // Opening brings a command of its own. Waiting for it before clearing the list keeps it out of
    // the first TakeCommands of a test.
    EXPECT_TRUE(Eventually([this] { return IsActive() && !m_commands.empty(); }));
    m_commands.clear();
    updates = 0;
}

void TestWindow::OnCommand(int command, intptr_t extra)
{
    // The handler may destroy this window, so self is asked before the base class is called.
    const WindowRef self(*this);
    m_commands.push_back(command);
    // Runs a copy, since onCommand goes away with the window while the handler is still running.
    if (const auto handler = onCommand)
        handler(command);
    // Just these three go on to the dialog's own handling. Other commands are only recorded and
    // handed to onCommand.
    if (self.Get() && (command == kCommandOk || command == kCommandCancel || command == kCommandHelp))
        LDialogWindow::OnCommand(command, extra);
}

std::vector<int> TestWindow::TakeCommands()
{
    // Lets commands that are still waiting in the event queue arrive before the list is taken.
    PumpPendingEvents();
    return std::exchange(m_commands, {});
}

Driver::Driver(LWindowBase& window) : m_window(window) {}

LWindow& Driver::Window() const
{
    // Needs a window that still exists. One that is not an LWindow makes the cast throw
    // std::bad_cast.
    return dynamic_cast<LWindow&>(*m_window.Get());
}

ViewHandle Driver::Find(int id) const
{
    const LWindowBase* window = m_window.GetIfOpen();
    QWidget* control = window ? window->GetControlHandle(id) : nullptr;
    // The window's own controls come first, then those in its visible pages. If neither has the
    // id, the test fails but goes on with null, so callers check the result.
    if (window && !control)
        control = FindInPages(*window->GetContentView(), id);
    EXPECT_TRUE(control) << "no control " << id;
    return control;
}

LWindow& Driver::OwnerOf(int id) const
{
    LWindow* owner = GetLWindowFromHandle(Find(id));
    return owner ? *owner : Window();
}

// Returns the top-level widget; null, failing the test, if the window has gone.
ViewHandle Driver::Activate() const
{
    const LWindowBase* window = m_window.GetIfOpen();
    EXPECT_TRUE(window) << "the window has gone";
    const QPointer<QWidget> top = window ? window->GetView()->window() : nullptr;
    // While a popup such as a menu is open, the window is not activated over it.
    if (top && !top->isActiveWindow() && !QApplication::activePopupWidget()) {
        top->activateWindow();
        // A window that closes during the wait ends it too, and the caller then gets null.
        EXPECT_TRUE(Eventually([&] { return !top || top->isActiveWindow(); }));
    }
    return top;
}

void Driver::Click(int id)
{
    if (const QWidget* control = Find(id))
        Click(id, {control->width() / 2, control->height() / 2});
}

void Driver::Click(int id, PixelPoint point, uint32_t modifiers)
{
    const QWidget* top = Activate();
    const QWidget* control = Find(id);
    if (!top || !control)
        return;
    // A click out of sight would miss without a word, so it fails the test here. Only the
    // top-level widget's area counts: a point outside the control itself is allowed.
    EXPECT_TRUE(control->isVisible() && top->rect().contains(InWindow(control, point))) << id << " is out of sight";
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, ToQtModifiers(modifiers), InWindow(control, point));
}

// Takes a plain function pointer, so the lambdas passed in capture nothing and get all they need
// as arguments.
void Driver::SendMouse(int id, PixelPoint point, void (*send)(QWindow* window, QPoint at))
{
    if (const QWidget* top = Activate(); top && Find(id))
        send(top->windowHandle(), InWindow(Find(id), point));
}

void Driver::DoubleClick(int id, PixelPoint point)
{
    SendMouse(id, point, [](QWindow* window, QPoint at) { QTest::mouseDClick(window, Qt::LeftButton, {}, at); });
}

void Driver::RightClick(int id, PixelPoint point)
{
    SendMouse(id, point, [](QWindow* window, QPoint at) { QTest::mouseClick(window, Qt::RightButton, {}, at); });
}

void Driver::Drag(int id, PixelPoint from, PixelPoint to)
{
    const QWidget* top = Activate();
    if (!top || !Find(id))
        return;
    // Both ends are worked out before the press, whose handler may move or remove the control.
    const QPoint start = InWindow(Find(id), from);
    const QPoint end = InWindow(Find(id), to);
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, start);
    // Halfway first, then the end: a drag from (10, 10) to (-6, 10) passes (2, 10).
    QTest::mouseMove(top->windowHandle(), (start + end) / 2);
    QTest::mouseMove(top->windowHandle(), end);
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, end);
}

void Driver::Hover(int id, PixelPoint point)
{
    const QWidget* top = Activate();
    QWidget* control = Find(id);
    if (!top || !control)
        return;
    // Without a window system to report it, the pointer enters and leaves a control only when told so.
    const QPoint at(point.x, point.y);
    // A point outside the control means that the pointer leaves it. The move below is sent in both
    // cases.
    if (control->rect().contains(at)) {
        QEnterEvent enter(at, at, control->mapToGlobal(at));
        QApplication::sendEvent(control, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control, &leave);
    }
    QTest::mouseMove(top->windowHandle(), InWindow(control, point));
}

// Leaves the button down until Release is called.
void Driver::Press(int id, PixelPoint point)
{
    SendMouse(id, point, [](QWindow* window, QPoint at) { QTest::mousePress(window, Qt::LeftButton, {}, at); });
}

void Driver::Release(int id, PixelPoint point)
{
    SendMouse(id, point, [](QWindow* window, QPoint at) { QTest::mouseRelease(window, Qt::LeftButton, {}, at); });
}

void Driver::Focus(int id)
{
    if (Activate())
        FocusHandle(Find(id));
}

void Driver::Type(std::string_view text)
{
    const QPointer<QWidget> top = Activate();
    for (const QChar character : ToQt(text)) {
        // Qt's codes for Latin letters are those of the capitals, so "k" is sent as key K with the
        // text "k". Once a key has closed the window, the remaining characters are dropped.
        if (top)
            SendKey(top, static_cast<Qt::Key>(character.toUpper().unicode()), character, {});
    }
}

void Driver::Type(int id, std::string_view text)
{
    Focus(id);
    // With everything selected, the first character typed replaces the old text. Empty text types
    // nothing, so Backspace has to delete it.
    PressKey(kKeyCommand | 'A');
    if (text.empty())
        PressKey(kKeyBackspace);
    Type(text);
}

void Driver::PressKey(LKey key)
{
    // A key with Command is a shortcut and carries no text.
    const bool types = !(key.code & kKeyCommand);
    if (const QWidget* top = Activate())
        SendKey(top, ToKeySequence(key)[0].key(), types ? ToQt(KeyToCharacter(key)) : QString(),
                ToQtModifiers(key.Modifiers()));
}

void Driver::ChooseMenuItem(const std::vector<std::string>& path)
{
    const QWidget* top = Activate();
    const QWidget* menu = top ? top->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    ASSERT_TRUE(menu && menu->isEnabled()) << "no usable menu bar";
    for (const std::string& title : path) {
        // An item without a submenu leaves menu null, so a path that goes on after it fails here.
        QAction* action = menu ? FindAction(*menu, title) : nullptr;
        ASSERT_TRUE(action && action->isEnabled()) << "no usable menu item " << title;
        // Read before the trigger, whose handler may remove the action.
        menu = action->menu();
        if (action->menu())
            Q_EMIT action->menu()->aboutToShow();
        else
            action->trigger();
    }
}

void Driver::ClickCloseBox()
{
    if (QWidget* top = Activate())
        top->windowHandle()->close();
}

void Driver::DropFiles(const std::vector<std::string>& paths)
{
    if (!Activate())
        return;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.append(QUrl::fromLocalFile(ToQt(path)));
    // The events keep only a pointer to this. sendEvent returns after they are handled, so a local
    // object lives long enough.
    QMimeData data;
    data.setUrls(urls);

    QWidget* view = Window().GetView();
    QDragEnterEvent enter(view->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view, &enter);
    // Qt gives a drop only to a target that accepted the drag, so a refusal ends the call before
    // the drop.
    ASSERT_TRUE(enter.isAccepted()) << "the window refuses the files";
    QDropEvent drop(view->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view, &drop);
}

std::string Driver::VisibleText() const
{
    std::string text;
    for (const QWidget* child : Window().GetView()->findChildren<QWidget*>()) {
        // A child counts as visible only if its parents are, so controls on hidden pages are left
        // out.
        if (const auto* control = dynamic_cast<const NativeControl*>(child); control && child->isVisible())
            text += FromQt(control->Title()) + '\n';
    }
    return text;
}

void Driver::SaveScreenshot(const std::string& path) const
{
    EXPECT_TRUE(Window().GetView()->window()->grab().save(ToQt(path)));
}

} // namespace tolvane
