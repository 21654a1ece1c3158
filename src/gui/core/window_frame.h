// What a window is to the desktop: created, shown, placed, run modally and destroyed.
#pragma once

#include "gui/core/window_base.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

class LResizable;
class LWindow;
class NativeWindow;

enum class WindowStyle {
    Dialog,    // of a fixed size
    Resizable, // a dialog that the user can resize
    Main,      // resizable, with every title bar button
};

enum class Placement { AsGiven = 0, CenterOnParent = 1, CenterOnScreen = 2 };

class LWindowFrame : public virtual LWindowBase {
public:
    // Events.

    virtual void OnRestore() {}
    virtual void OnMinimize() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

    // Life cycle. Sizes are those of the client area.

    // False if the window exists already.
    bool CreateTopLevelWindow(int width, int height, WindowStyle style, LWindow* parent = nullptr);
    bool CreateDialogWindow(int width, int height, LWindow* parent = nullptr);
    bool CreateResizableWindow(int width, int height, LWindow* parent = nullptr);

    // Runs OnInit, places the window unless OnInit has, lays it out and shows it.
    void PrepareAndShow(Placement placement, bool show = true);

    // Prepares the created window, runs it until EndDialog, and destroys it. True if it ended with kCommandOk.
    virtual bool DoModal(LWindow* parent, Placement placement);

    // Ends the modal run of this window, or of the one it is embedded in. Without one it destroys the window.
    void EndDialog(int command) override;

    // The object stays and can be created again.
    void DestroyWindow();

    // Handles events until the window is gone or the time has passed. Returns whether it still exists.
    bool WaitUntilDestroyed(int64_t timeoutMs);

    // Relations.

    bool IsTopLevel() const { return m_native != nullptr; }
    bool IsEmbedded() const { return m_view && !m_native; }
    NativeWindow* GetNativeWindow() const { return m_native; } // null for an embedded window
    LWindow* GetTopLevelWindow() const;
    LWindow* GetParentWindow() const;
    void SetParentWindow(LWindow* parent);
    void PostCommandToTarget(int command) const; // to the parent

    // Appearance and state.

    void Show(bool show);
    void BringToFront();
    void Redraw();
    void SetTitle(std::string_view title);
    std::string GetTitle() const;
    void SetClosable(bool closable);
    void EnableWindow(bool enable);
    bool IsActive() const;
    bool IsModal() const;
    void Minimize();
    bool IsMinimized() const;
    void SetMaximized(bool maximized);
    bool IsMaximized() const;
    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;
    void NotifyMinimize();
    void NotifyRestore() { OnRestore(); }

    // Placement. A top-level window's position is that of its frame on the screen, and its size that of its client
    // area, so what the getters give can be handed back to the setters.

    PixelPoint GetPosition() const;
    PixelSize GetSize() const;
    PixelSize GetUsableClientSize() const; // without the status bar
    int GetTitleBarHeight() const;         // all that lies between the position and the client area
    int GetFrameSidesWidth() const;        // of the frame left and right of the client area
    int GetToolbarHeight() const;          // a native toolbar covers this much of the client area's top
    PixelRect GetWorkArea() const;         // the window's screen without the desktop's panels
    PixelRect GetScreenArea() const;
    virtual void SetRect(const PixelRect& rect, bool keepOnScreen = false);
    virtual void SetSize(int width, int height);
    void SetMinSize(int width, int height);
    void CenterOnParent();
    void CenterOnScreen();

    // The handler hears of every change of size. It must live until the window is destroyed.
    void SetResizableHandler(LResizable* handler);

    // Has the resize handler lay the window out again.
    virtual void RelayoutControls();
    bool IsLayoutIdle() const { return m_layoutIdle; }

    // Keeps position, usable client size and "Maximized" in a section of the settings.
    virtual void SavePlacement(std::string_view section);
    void RestorePlacement(std::string_view section, PixelSize defaultSize, PixelSize minimumSize,
                          bool defaultMaximized = false);

protected:
    LWindowFrame() = default;

    // Makes this an embedded window. `container` is the outermost widget that belongs to it: the view itself, or the
    // scroll area around it.
    void AttachEmbeddedView(LWindow& parent, ContentView* view, ViewHandle container);
    ViewHandle GetContainer() const { return m_container; }
    bool HasResizableHandler() const { return m_resizable != nullptr; }

private:
    friend class NativeWindow;

    void KeepWindowOnScreen();
    void CenterIn(const PixelRect& area);

    NativeWindow* m_native = nullptr;
    ViewHandle m_container = nullptr;
    WindowRef m_parent;
    LResizable* m_resizable = nullptr;
    bool m_placed = false;
    bool m_layoutIdle = true;
};

// Screen 0 is all screens together; 1 is the primary one. Empty if there is no such screen.
PixelRect GetScreenFramePixels(int index);

// The window that the view belongs to.
LWindow* GetLWindowFromHandle(ViewHandle view);

// The innermost window in a modal run, or null.
LWindow* GetModalWindow();

// The title of the innermost modal window of any kind, the platform's own dialogs and boxes among them; nothing
// while none is open.
std::optional<std::string> GetModalWindowTitle();

} // namespace tolvane
