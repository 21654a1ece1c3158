// The top-level widget of a window. It holds the content view under an optional menu bar, and turns what the desktop
// does to the window into the window's events.
#pragma once

#include "gui/core/window_frame.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tolvane {

class NativeWindow : public QWidget {
public:
    NativeWindow(LWindowBase& window, WindowStyle style);

    static NativeWindow* Around(const QWidget* widget);

    ContentView* Content() const { return m_content; }
    bool IsResizable() const { return m_resizable; }
    bool WasPainted() const { return m_wasPainted; }

    void SetClientSize(QSize size);
    void SetMinimumClientSize(QSize size);
    void SetMenuBar(QWidget* bar);
    int MenuBarHeight() const;
    void SetToolbar(QWidget* toolbar) { m_toolbar = toolbar; }
    QWidget* Toolbar() const { return m_toolbar; }

    // Unlike setWindowFlag(), this leaves a visible window on the screen.
    void SetHint(Qt::WindowType hint, bool on);

    // Blocks input to all other windows.
    void SetModal(bool modal);

    // Returns the command given to EndModalLoop(). Escape cancels meanwhile.
    int RunModalLoop();

    // False if no loop is running.
    bool EndModalLoop(int command);

    void SetDefaultButton(QWidget* button);
    void SetCancelButton(QWidget* button);
    // Whether the default button is the one that Return presses now: no other push button has the keyboard.
    bool IsDefaultButtonInCharge() const;
    // For a push button that gains or loses the keyboard.
    void RepaintDefaultButtons() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ModalRun {
        QEventLoop loop;
        int result = kCommandCancel;
    };

    LWindowFrame* Owner() const; // null unless the window is open
    void LayOut();
    void OnActivationChange();
    void OnStateChange(Qt::WindowStates before);
    void OfferZoomCommand(Qt::WindowStates before);
    void OfferSizingEvent(LWindowFrame& owner);

    ContentView* m_content;
    const bool m_resizable;
    bool m_wasPainted = false;
    bool m_changingState = false;
    QRect m_previousGeometry;
    QPointer<QWidget> m_menuBar;
    QPointer<QWidget> m_toolbar;
    ModalRun* m_modalRun = nullptr;

    // Several, because each embedded page may have its own.
    std::vector<QPointer<QWidget>> m_defaultButtons;
    std::vector<QPointer<QWidget>> m_cancelButtons;
};

// Keeps a top-level widget above the window of `owner`, without being deleted along with it.
void SetOwnerWindow(QWidget& window, const QWidget* owner);

} // namespace tolvane
