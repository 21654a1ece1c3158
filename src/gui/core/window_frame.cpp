// Life cycle and state. Position and size are in window_placement.cpp.
#include "gui/core/window_frame.h"

#include "gui/core/main_menu.h"
#include "gui/core/resizable.h"
#include "gui/core/toolkit.h"
#include "gui/core/window.h"
#include "gui/widgets/application.h"
#include "gui/widgets/content_view.h"
#include "gui/widgets/native_control.h"
#include "gui/widgets/native_window.h"
#include "gui/widgets/qt_conversions.h"

namespace tolvane {

bool LWindowFrame::CreateTopLevelWindow(int width, int height, WindowStyle style, LWindow* parent)
{
    if (m_view)
        return false;
    StartToolkit();
    m_native = new NativeWindow(*this, style); // until DestroyWindow()
    m_view = m_native->Content();
    m_container = m_native;
    m_native->SetClientSize({width, height});
    SetParentWindow(parent);
    CenterOnScreen();
    // The centring above is provisional. With the flag cleared, PrepareAndShow is free to place
    // the window unless OnInit does so first.
    m_placed = false;
    return true;
}

bool LWindowFrame::CreateDialogWindow(int width, int height, LWindow* parent)
{
    return CreateTopLevelWindow(width, height, WindowStyle::Dialog, parent);
}

bool LWindowFrame::CreateResizableWindow(int width, int height, LWindow* parent)
{
    return CreateTopLevelWindow(width, height, WindowStyle::Resizable, parent);
}

void LWindowFrame::AttachEmbeddedView(LWindow& parent, ContentView* view, ViewHandle container)
{
    m_view = view;
    m_container = container;
    SetParentWindow(&parent);
    parent.WhenDestroyed([self = WindowRef(*this)] {
        // The reference covers an embedded window that went before its parent. The cast has to be
        // dynamic because LWindowBase is a virtual base.
        if (auto* window = dynamic_cast<LWindowFrame*>(self.Get()))
            window->DestroyWindow();
    });
}

void LWindowFrame::PrepareAndShow(Placement placement, bool show)
{
    if (!IsWindow())
        return;
    const WindowRef self(*this);
    OnInit();
    if (!self.GetIfOpen())
        return;

    // Posted rather than called, so that OnWindowReady runs from the main loop, after this
    // preparation, and also within a modal run.
    PostCommandToSelf(kCommandWindowReady);
    if (!m_placed && placement == Placement::CenterOnParent)
        CenterOnParent();
    else if (!m_placed && placement == Placement::CenterOnScreen)
        CenterOnScreen();
    UpdateControls();
    if (!self.GetIfOpen())
        return;

    // Until this is set RelayoutControls does nothing, so changes of size during OnInit cause no
    // layout; the first one comes below, once the window has been placed.
    m_initialised = true;
    if (m_resizable)
        KeepWindowOnScreen();
    RelayoutControls();
    if (self.GetIfOpen() && !IsShowing())
        Show(show);
}

bool LWindowFrame::DoModal(LWindow* parent, Placement placement)
{
    if (!IsWindow() || !m_native)
        return false;
    const WindowRef self(*this);
    SetParentWindow(parent ? parent : GetModalWindow());
    if (LWindow* owner = parent ? parent->GetTopLevelWindow() : nullptr; owner && owner->IsInitialised())
        owner->Show(true);

    m_native->SetModal(true);
    PrepareAndShow(placement);

    // Stands if the window ended during its preparation: the loop is then skipped and the answer
    // is false.
    int result = kCommandCancel;
    if (self.GetIfOpen()) {
        DisableMainMenu();
        result = m_native->RunModalLoop();
        EnableMainMenu();
    }
    // Get() and not GetIfOpen(), because EndDialog leaves the window marked as ending, with its
    // view still to be destroyed here.
    if (self.Get())
        DestroyWindow();
    return result == kCommandOk;
}

void LWindowFrame::EndDialog(int command)
{
    if (!IsWindow())
        return;
    LWindowFrame* top = GetTopLevelWindow();
    // While a modal loop runs, the windows are only marked as ending, which makes IsWindow()
    // false, and DoModal destroys the top-level one after the loop. For an embedded window both it
    // and the window around it are marked.
    if (top && top->m_native->EndModalLoop(command))
        m_ending = top->m_ending = true;
    else
        DestroyWindow();
}

void LWindowFrame::DestroyWindow()
{
    if (!m_view)
        return;
    if (m_native)
        m_native->EndModalLoop(kCommandCancel);

    // An edit in progress is committed for OnDestroy to read, but raises no more commands.
    const WindowRef self(*this);
    m_ending = true;
    // Only a focus inside this view is taken away; destroying an embedded window leaves an edit
    // elsewhere in the same top-level window undisturbed.
    if (m_view->isAncestorOf(m_view->window()->focusWidget()))
        LoseEditControlFocus();
    // On false the object may have been deleted, or a nested call has already finished the work,
    // so no member may be touched.
    if (!self.Get() || !ReleaseView())
        return;

    m_native = nullptr;
    m_parent = {};
    m_resizable = nullptr;
    m_layoutIdle = true;
    // Handlers of these very widgets can lead here, so they are handed over for later deletion
    // instead of being deleted under their callers.
    Application::DeleteWhenIdle(std::exchange(m_container, nullptr));
}

bool LWindowFrame::WaitUntilDestroyed(int64_t timeoutMs)
{
    // A window that is ending already counts as gone, even if its view has yet to be destroyed.
    return !WaitForCondition([self = WindowRef(*this)] { return !self.GetIfOpen(); }, timeoutMs);
}

LWindow* LWindowFrame::GetTopLevelWindow() const
{
    const NativeWindow* native = NativeWindow::Around(m_view);
    return native ? GetLWindowFromHandle(native->Content()) : nullptr;
}

LWindow* LWindowFrame::GetParentWindow() const
{
    return dynamic_cast<LWindow*>(m_parent.Get());
}

void LWindowFrame::SetParentWindow(LWindow* parent)
{
    m_parent = parent ? WindowRef(*parent) : WindowRef();
    if (m_native && parent)
        SetOwnerWindow(*m_native, parent->GetView());
}

void LWindowFrame::PostCommandToTarget(int command) const
{
    m_parent.PostCommand(command);
}

void LWindowFrame::Show(bool show)
{
    if (!m_container)
        return;
    // Making a minimised window visible does not restore it. Only that one flag is removed, so a
    // window both minimised and maximised comes back maximised.
    if (m_native && show && m_native->isMinimized())
        m_native->setWindowState(m_native->windowState() & ~Qt::WindowMinimized);
    m_container->setVisible(show);
}

void LWindowFrame::BringToFront()
{
    if (LWindow* top = GetTopLevelWindow()) {
        top->Show(true);
        m_view->window()->raise();
        m_view->activateWindow();
    }
}

void LWindowFrame::Redraw()
{
    if (m_container)
        m_container->update();
}

void LWindowFrame::SetTitle(std::string_view title)
{
    // Qt reads "[*]" as the place of a modified mark, unless it is doubled.
    if (m_native)
        m_native->setWindowTitle(ToQt(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

std::string LWindowFrame::GetTitle() const
{
    if (!m_view)
        return {};
    // Undoes the doubling of SetTitle: "a[*]b" is stored as "a[*][*]b" and read back as "a[*]b".
    return FromQt(m_view->window()->windowTitle().replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")));
}

void LWindowFrame::SetClosable(bool closable)
{
    if (m_native)
        m_native->SetHint(Qt::WindowCloseButtonHint, closable);
}

void LWindowFrame::EnableWindow(bool enable)
{
    // A top-level window has only its content disabled, not its frame; an embedded one is disabled
    // from its container inwards, with any scroll area around it.
    EnableHandle(m_native ? m_view : m_container, enable);
}

bool LWindowFrame::IsActive() const
{
    if (!IsHandleEnabled(m_view))
        return false;
    if (!m_native)
        return true;
    // While another application is in front, no window of this one is active for Qt. The window
    // then counts as active unless a different modal widget blocks it.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        return m_native->isActiveWindow();
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == m_native;
}

bool LWindowFrame::IsModal() const
{
    return m_view && m_view->window()->isModal();
}

void LWindowFrame::Minimize()
{
    if (m_view)
        m_view->window()->showMinimized();
}

bool LWindowFrame::IsMinimized() const
{
    return m_view && m_view->window()->isMinimized();
}

void LWindowFrame::SetMaximized(bool maximized)
{
    if (m_native && m_native->IsResizable())
        m_native->setWindowState(m_native->windowState().setFlag(Qt::WindowMaximized, maximized));
}

bool LWindowFrame::IsMaximized() const
{
    return m_native && m_native->isMaximized();
}

void LWindowFrame::SetFullScreen(bool fullScreen)
{
    if (m_native)
        m_native->setWindowState(m_native->windowState().setFlag(Qt::WindowFullScreen, fullScreen));
}

bool LWindowFrame::IsFullScreen() const
{
    return m_view && m_view->window()->isFullScreen();
}

void LWindowFrame::NotifyMinimize()
{
    const WindowRef self(*this);
    NotifyActivationChange();
    if (self.GetIfOpen())
        OnMinimize();
}

void LWindowFrame::SetResizableHandler(LResizable* handler)
{
    m_resizable = handler;
}

void LWindowFrame::RelayoutControls()
{
    if (!m_resizable || !m_initialised || !IsWindow())
        return;
    const WindowRef self(*this);
    // Layouts can nest. The outer call saves true, an inner one saves and restores false, and the
    // flag turns true again only when the outer one is done.
    const bool wasIdle = std::exchange(m_layoutIdle, false);
    m_resizable->OnSize(m_view->width(), m_view->height());
    // If OnSize destroyed the window, DestroyWindow has already reset the flag, and the object
    // itself may no longer exist.
    if (self.Get())
        m_layoutIdle = wasIdle;
}

LWindow* GetLWindowFromHandle(ViewHandle view)
{
    return dynamic_cast<LWindow*>(WindowOf(view));
}

LWindow* GetModalWindow()
{
    const NativeWindow* native = NativeWindow::Around(QApplication::activeModalWidget());
    return native ? GetLWindowFromHandle(native->Content()) : nullptr;
}

std::optional<std::string> GetModalWindowTitle()
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return std::nullopt;
    // GetTitle also turns a doubled "[*]" back into a single one; the title of any other modal
    // widget is passed on as Qt holds it.
    if (const LWindow* window = GetModalWindow())
        return window->GetTitle();
    return FromQt(modal->windowTitle());
}

} // namespace tolvane
