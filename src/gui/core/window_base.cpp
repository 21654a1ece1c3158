/*
 * Tracks whether a window still exists, and routes commands, events and control changes to it. A
 * window and its references share a WindowLink, whose pointer and generation tell a reference
 * whether its window is still the one it was made for. Posted commands and events look the window
 * up again once they reach the main thread. ReleaseView takes the window down in a fixed order,
 * after which the object can be created anew.
 */
#include "gui/core/window_base.h"

#include "base/main_loop.h"
#include "gui/widgets/application.h"
#include "gui/widgets/content_view.h"
#include "gui/widgets/native_control.h"

#include <atomic>
#include <future>

namespace tolvane {

// Outlives its window, so that references can find out that it has gone.
struct WindowLink {
    LWindowBase* window = nullptr;
    std::atomic<unsigned> generation = 0; // how often the window has been destroyed
    LInterWinMessageHandler* messageHandler = nullptr;
};

WindowRef::WindowRef(const LWindowBase& window) : m_link(window.m_link), m_generation(m_link->generation) {}

LWindowBase* WindowRef::Get() const
{
    // A reference made at generation 0 stops matching when ReleaseView raises the count to 1, and
    // stays null even if the object then gets a new view.
    return m_link && m_link->generation == m_generation ? m_link->window : nullptr;
}

LWindowBase* WindowRef::GetIfOpen() const
{
    LWindowBase* window = Get();
    return window && window->IsWindow() ? window : nullptr;
}

void WindowRef::PostCommand(int command, intptr_t extra) const
{
    PostToMainThread([target = *this, command, extra] {
        // The lookup happens when the command arrives, not when it is posted, so a command for a
        // window destroyed in between is dropped.
        if (LWindowBase* window = target.Get())
            window->SendCommandToSelf(command, extra);
    });
}

LWindowBase::LWindowBase() : m_link(std::make_shared<WindowLink>())
{
    m_link->window = this;
}

LWindowBase::~LWindowBase()
{
    // A window deleted without a ReleaseView still has a matching generation; clearing the pointer
    // is what makes its references answer null.
    m_link->window = nullptr;
}

bool LWindowBase::IsShowing() const
{
    return m_view && m_view->isVisible();
}

ViewHandle LWindowBase::GetView() const
{
    return m_view;
}

bool LWindowBase::SendCommandToSelf(int command, intptr_t extra)
{
    if (!IsWindow())
        return false;

    const WindowRef self(*this);
    if (command >= 0)
        OnCommand(command, extra);
    if (self.GetIfOpen() && IsShowing())
        UpdateControls();
    // Answers from the argument alone, because the object may be gone by now.
    return command >= 0;
}

void LWindowBase::PostCommandToSelf(int command, intptr_t extra) const
{
    WindowRef(*this).PostCommand(command, extra);
}

bool LWindowBase::SendEvent(int event, int64_t data1, int64_t data2)
{
    const auto deliver = [target = WindowRef(*this), event, data1, data2] {
        LWindowBase* window = target.GetIfOpen();
        if (!window)
            return false;
        if (event == kNoCommand)
            return window->SendCommandToSelf(static_cast<int>(data1), data2);
        LInterWinMessageHandler* handler = window->m_link->messageHandler;
        if (handler)
            handler->OnMessage(event, data1, data2);
        return handler != nullptr;
    };
    // The main thread must not wait for a posted task, since it is the thread that would have to
    // run it.
    if (Application::IsMainThread())
        return deliver();

    // A packaged_task can only be moved; holding it by shared pointer keeps the posted closure
    // copyable.
    const auto task = std::make_shared<std::packaged_task<bool()>>(deliver);
    std::future<bool> delivered = task->get_future();
    PostToMainThread([task] { (*task)(); });
    return delivered.get();
}

void LWindowBase::SetControlCommand(int id, CommandKey key, int command)
{
    SetCommandSlot(GetControlHandle(id), key, command);
}

ViewHandle LWindowBase::GetControlHandle(int id) const
{
    return m_view ? m_view->Find(id) : nullptr;
}

void LWindowBase::MoveControl(int id, const PixelRect& rect)
{
    // The parts of a compound control move with it.
    QWidget* widget = GetControlHandle(id);
    while (widget && widget->parentWidget() != m_view)
        widget = widget->parentWidget();

    auto* control = dynamic_cast<NativeControl*>(widget);
    if (widget && !(control && control->Place(ToQt(rect))))
        widget->setGeometry(ToQt(rect));
}

void LWindowBase::MoveControlBy(int id, int dx, int dy)
{
    const QWidget* widget = GetControlHandle(id);
    // For a direct child, x() and y() are already content view coordinates, as SetControlOrigin
    // expects: (10, 20) moved by (5, 0) gives (15, 20). Parts nested deeper are left alone.
    if (widget && widget->parentWidget() == m_view)
        SetControlOrigin(id, widget->x() + dx, widget->y() + dy);
}

void LWindowBase::SetControlOrigin(int id, int x, int y)
{
    // move() counts from the parent widget: if that lies at (100, 50) in the content view, the
    // origin (120, 60) becomes (20, 10).
    if (QWidget* widget = GetControlHandle(id))
        widget->move(widget->parentWidget()->mapFrom(m_view, QPoint(x, y)));
}

void LWindowBase::SetControlWidth(int id, int width)
{
    if (QWidget* widget = GetControlHandle(id))
        widget->resize(width, widget->height());
}

void LWindowBase::SetControlHeight(int id, int height)
{
    if (QWidget* widget = GetControlHandle(id))
        widget->resize(widget->width(), height);
}

PixelRect LWindowBase::GetControlRect(int id) const
{
    const QWidget* widget = GetControlHandle(id);
    return widget ? FromQt(QRect(widget->mapTo(m_view, QPoint()), widget->size())) : PixelRect{};
}

PixelSize LWindowBase::GetControlSize(int id) const
{
    const PixelRect rect = GetControlRect(id);
    return {rect.width, rect.height};
}

void LWindowBase::ShowControl(int id, bool show)
{
    ShowHandle(GetControlHandle(id), show);
}

void LWindowBase::ShowControlRange(int firstId, int lastId, bool show)
{
    for (int id = firstId; id <= lastId; ++id)
        ShowControl(id, show);
}

bool LWindowBase::IsControlVisible(int id) const
{
    return IsHandleVisible(GetControlHandle(id));
}

void LWindowBase::EnableControl(int id, bool enable)
{
    EnableHandle(GetControlHandle(id), enable);
}

bool LWindowBase::IsControlEnabled(int id) const
{
    return IsHandleEnabled(GetControlHandle(id));
}

void LWindowBase::SetDefaultControl(int id)
{
    QWidget* widget = GetControlHandle(id);
    const auto* control = dynamic_cast<NativeControl*>(widget);
    if (control && control->GetButtonRole() == NativeControl::ButtonRole::Push)
        MakeDefaultButton(widget);
    else if (widget)
        widget->setFocus();
}

void LWindowBase::LoseEditControlFocus()
{
    tolvane::LoseEditControlFocus(m_view);
}

PixelSize LWindowBase::GetClientSize() const
{
    return m_view ? PixelSize{m_view->width(), m_view->height()} : PixelSize{};
}

void LWindowBase::WhenDestroyed(std::function<void()> action)
{
    m_destroyActions.push_back(std::move(action));
}

void LWindowBase::AdoptChild(std::shared_ptr<void> child)
{
    m_children.push_back(std::move(child));
}

void LWindowBase::WhenActivationChanges(std::function<void()> action)
{
    m_activationActions.push_back(std::move(action));
}

void LWindowBase::NotifyActivationChange()
{
    const WindowRef self(*this);
    // Works on a copy, because an action may add to the list or destroy the window, which clears
    // it. Once the window is gone the remaining actions are skipped.
    for (const auto& action : std::vector(m_activationActions)) {
        if (self.Get())
            action();
    }
}

bool LWindowBase::ReleaseView()
{
    const WindowRef self(*this);
    m_ending = true;
    m_initialised = false;

    // If OnDestroy or an action below destroys the window again, the nested call does not repeat
    // OnDestroy. It runs the remaining actions and finishes the release, which raises the
    // generation; this outer call then finds its reference null and returns false, leaving the
    // members alone.
    if (!std::exchange(m_releasing, true))
        OnDestroy();
    while (self.Get() && !m_destroyActions.empty()) {
        // Each action leaves the list before it runs, so a nested release cannot run it twice, and
        // one added meanwhile still gets its turn.
        const std::function<void()> action = std::move(m_destroyActions.front());
        m_destroyActions.erase(m_destroyActions.begin());
        action();
    }
    if (!self.Get())
        return false;

    m_activationActions.clear();
    // The list is emptied before the children are let go, so their destructors never meet it half
    // cleared. References to the window still work at this point.
    std::exchange(m_children, {}).clear();
    ++m_link->generation;
    m_view = nullptr;
    m_ending = false;
    m_releasing = false;
    return true;
}

void LInterWinMessageHandler::Register(LWindowBase& window)
{
    if (m_link)
        return;
    m_link = window.m_link;
    m_link->messageHandler = this;
}

void LInterWinMessageHandler::Unregister()
{
    // Another handler may have registered with the window since; its entry must stay.
    if (m_link && m_link->messageHandler == this)
        m_link->messageHandler = nullptr;
    m_link.reset();
}

} // namespace tolvane
