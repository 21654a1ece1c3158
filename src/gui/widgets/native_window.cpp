#include "gui/widgets/native_window.h"

#include "gui/core/resizable.h"
#include "gui/widgets/content_view.h"
#include "gui/widgets/key_events.h"
#include "gui/widgets/key_filter.h"
#include "gui/widgets/mnemonics.h"
#include "gui/widgets/native_control.h"

#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QWindow>

namespace tolvane {
namespace {

using Buttons = std::vector<QPointer<QWidget>>;

Qt::WindowFlags FlagsFor(WindowStyle style)
{
    const Qt::WindowFlags common = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    switch (style) {
    case WindowStyle::Dialog:
        return common | Qt::Dialog;
    case WindowStyle::Resizable:
        return common | Qt::Dialog | Qt::WindowMaximizeButtonHint;
    case WindowStyle::Main:
        break;
    }
    return common | Qt::Window | Qt::WindowMinMaxButtonsHint;
}

// Puts the button in front, in place of any other of the same window. Returns that other.
QWidget* TakeRole(Buttons& buttons, QWidget* button)
{
    QWidget* previous = nullptr;
    std::erase_if(buttons, [&](const QPointer<QWidget>& other) {
        const bool sameWindow = other && ContentView::Around(other) == ContentView::Around(button);
        if (sameWindow)
            previous = other;
        return sameWindow || !other;
    });
    buttons.emplace(buttons.begin(), button);
    return previous;
}

// The push button that has the keyboard, if it is usable.
NativeControl* FocusedPushButton(const QWidget& window)
{
    QWidget* focused = window.focusWidget();
    auto* control = dynamic_cast<NativeControl*>(focused);
    return control && control->PressesOnReturn() && focused->isVisible() && focused->isEnabled() ? control : nullptr;
}

bool PressFirstUsable(const Buttons& buttons)
{
    for (QWidget* button : buttons) {
        auto* control = dynamic_cast<NativeControl*>(button);
        if (control && button->isVisible() && button->isEnabled()) {
            control->Press();
            return true;
        }
    }
    return false;
}

} // namespace

NativeWindow::NativeWindow(LWindowBase& window, WindowStyle style)
    : QWidget(nullptr, FlagsFor(style)), m_content(new ContentView(window, this)),
      m_resizable(style != WindowStyle::Dialog)
{}

NativeWindow* NativeWindow::Around(const QWidget* widget)
{
    return widget ? dynamic_cast<NativeWindow*>(widget->window()) : nullptr;
}

LWindowFrame* NativeWindow::Owner() const
{
    return dynamic_cast<LWindowFrame*>(m_content->Window().GetIfOpen());
}

void NativeWindow::SetClientSize(QSize size)
{
    const QSize whole = size.expandedTo({1, 1}) + QSize(0, MenuBarHeight());
    if (m_resizable)
        resize(whole);
    else
        setFixedSize(whole);
    LayOut(); // a hidden widget gets no resize event
}

void NativeWindow::SetMinimumClientSize(QSize size)
{
    if (!m_resizable)
        return;
    setMinimumSize(size + QSize(0, MenuBarHeight()));
    LayOut();
}

void NativeWindow::SetMenuBar(QWidget* bar)
{
    const QSize client = m_content->size();
    const QSize minimum = minimumSize() - QSize(0, MenuBarHeight());
    m_menuBar = bar;
    bar->setParent(this);
    bar->show();
    SetMinimumClientSize(minimum);
    SetClientSize(client);
}

int NativeWindow::MenuBarHeight() const
{
    return m_menuBar ? m_menuBar->sizeHint().height() : 0;
}

void NativeWindow::LayOut()
{
    const int top = MenuBarHeight();
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), top);
    m_content->setGeometry(0, top, width(), height() - top);
    if (m_toolbar)
        m_toolbar->resize(width(), m_toolbar->height());
}

void NativeWindow::SetHint(Qt::WindowType hint, bool on)
{
    overrideWindowFlags(windowFlags().setFlag(hint, on));
    if (windowHandle())
        windowHandle()->setFlags(windowFlags());
}

void NativeWindow::SetModal(bool modal)
{
    if (modal == isModal())
        return;
    // Modality takes effect when a window is shown.
    const bool visible = isVisible();
    hide();
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    setVisible(visible);
}

int NativeWindow::RunModalLoop()
{
    ModalRun run;
    const QPointer<NativeWindow> self(this);
    m_modalRun = &run;
    run.loop.exec(QEventLoop::DialogExec);
    if (self)
        m_modalRun = nullptr;
    return run.result;
}

bool NativeWindow::EndModalLoop(int command)
{
    ModalRun* run = std::exchange(m_modalRun, nullptr);
    if (!run)
        return false;
    run->result = command;
    run->loop.exit();
    return true;
}

void NativeWindow::SetDefaultButton(QWidget* button)
{
    QWidget* previous = TakeRole(m_defaultButtons, button);
    if (auto* control = dynamic_cast<NativeControl*>(previous))
        control->ShowAsDefault(false);
    if (auto* control = dynamic_cast<NativeControl*>(button))
        control->ShowAsDefault(true);
    // The keyboard left a default button that went out of sight for the next button along, which Return would press
    // in place of the new default one: it goes on to that.
    if (previous && previous != button && !previous->isVisible() && button->isVisible() && FocusedPushButton(*this))
        button->setFocus(Qt::OtherFocusReason);
}

void NativeWindow::SetCancelButton(QWidget* button)
{
    TakeRole(m_cancelButtons, button);
}

bool NativeWindow::IsDefaultButtonInCharge() const
{
    return FocusedPushButton(*this) == nullptr;
}

void NativeWindow::RepaintDefaultButtons() const
{
    for (QWidget* button : m_defaultButtons) {
        if (button)
            button->update();
    }
}

void NativeWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        OnActivationChange();
    } else if (event->type() == QEvent::WindowStateChange && !m_changingState) {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        OnStateChange(before);
        if (event->spontaneous())
            OfferZoomCommand(before);
    }
    QWidget::changeEvent(event);
}

void NativeWindow::OnActivationChange()
{
    // Each of these calls may end the window.
    if (LWindowFrame* owner = Owner())
        owner->NotifyActivationChange();
    if (LWindowFrame* owner = Owner(); owner && owner->IsInitialised() && !isMinimized())
        owner->UpdateControls();
    if (LWindowFrame* owner = Owner())
        isActiveWindow() ? owner->OnActivate() : owner->OnDeactivate();
    update();
}

void NativeWindow::OnStateChange(Qt::WindowStates before)
{
    LWindowFrame* owner = Owner();
    if (!owner || before.testFlag(Qt::WindowMinimized) == isMinimized())
        return;
    if (!isMinimized()) {
        owner->NotifyRestore();
        return;
    }
    const int command = owner->m_resizable ? owner->m_resizable->minimizeCommand : kNoCommand;
    owner->NotifyMinimize();
    if (command > 0)
        SendCommand(m_content, command);
}

// The desktop does not ask before it maximises a window, so a window with its own idea of zooming undoes it.
void NativeWindow::OfferZoomCommand(Qt::WindowStates before)
{
    const LWindowFrame* owner = Owner();
    const bool wasMaximized = before.testFlag(Qt::WindowMaximized);
    if (!owner || !owner->m_resizable || wasMaximized == isMaximized() || isFullScreen())
        return;
    const int command = wasMaximized ? owner->m_resizable->unzoomCommand : owner->m_resizable->zoomCommand;
    if (command <= 0)
        return;
    {
        const QScopedValueRollback changing(m_changingState, true);
        setWindowState(before);
    }
    SendCommand(m_content, command);
}

void NativeWindow::closeEvent(QCloseEvent* event)
{
    // The window goes through EndDialog or not at all.
    event->ignore();
    LWindowFrame* owner = Owner();
    if (!owner || !windowFlags().testFlag(Qt::WindowCloseButtonHint))
        return;
    if (owner->OnCancel() && Owner())
        owner->Close();
}

void NativeWindow::keyPressEvent(QKeyEvent* event)
{
    // With the focus on a control, the key has passed the content view on its way here.
    if (!m_content->isAncestorOf(focusWidget()) && OfferKeyToHandler(m_content, *event))
        return;

    const uint32_t key = KeyEventToVirtualKey(*event).code;
    if (event->isAutoRepeat()) {
        // A key that is still down from the previous window must not answer this one.
        event->ignore();
    } else if (key == kKeyReturn || key == kKeyEnter) {
        // As the style draws it: the focused push button, else the default one.
        if (NativeControl* focused = FocusedPushButton(*this))
            focused->Press();
        else
            event->setAccepted(PressFirstUsable(m_defaultButtons));
    } else if (key == FunctionKey(1)) {
        SendCommand(m_content, kCommandHelp);
    } else if (key == kKeyEscape) {
        if (!PressFirstUsable(m_cancelButtons) && m_modalRun)
            SendCommand(m_content, kCommandCancel);
    } else {
        QWidget::keyPressEvent(event);
    }
}

// Shown, a window gives the keyboard to its first stop for Tab. When that is a push button, Return would press it,
// and so the default button takes the keyboard in its place, as in the desktop's own dialogs.
void NativeWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (windowType() == Qt::Dialog) // the main window's letters belong to its menus
        AssignMnemonics(*this);
    if (focusWidget())
        return;
    QWidget* first = nextInFocusChain();
    while (first != this && !(first->isVisibleTo(this) && first->isEnabled() && first->focusPolicy() & Qt::TabFocus))
        first = first->nextInFocusChain();
    const auto* control = dynamic_cast<NativeControl*>(first);
    if (!control || !control->PressesOnReturn())
        return;
    for (QWidget* button : m_defaultButtons) {
        if (button && button->isVisibleTo(this) && button->isEnabled() && ContentView::Around(button) == m_content)
            return button->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void NativeWindow::paintEvent(QPaintEvent*)
{
    m_wasPainted = true;
}

void NativeWindow::resizeEvent(QResizeEvent* event)
{
    LayOut();
    if (LWindowFrame* owner = Owner(); owner && event->spontaneous())
        OfferSizingEvent(*owner);
    m_previousGeometry = geometry();
    if (LWindowFrame* owner = Owner())
        owner->RelayoutControls();
}

void NativeWindow::OfferSizingEvent(LWindowFrame& owner)
{
    if (!owner.m_resizable || owner.m_resizable->sizingEvent < 0 || isMaximized() || isFullScreen())
        return;
    const SizingEdge edge = FindSizingEdge(FromQt(m_previousGeometry), FromQt(geometry()));
    PixelRect rect = FromQt(geometry());
    owner.SendEvent(owner.m_resizable->sizingEvent, static_cast<int>(edge), reinterpret_cast<intptr_t>(&rect));
    if (ToQt(rect) != geometry())
        setGeometry(ToQt(rect));
}

void SetOwnerWindow(QWidget& window, const QWidget* owner)
{
    if (!owner || owner->window() == &window)
        return;
    owner->window()->createWinId();
    window.createWinId();
    window.windowHandle()->setTransientParent(owner->window()->windowHandle());
}

} // namespace tolvane
