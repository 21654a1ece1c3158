// The root of all windows: life cycle, controls by id, and the delivery of commands.
//
// Each family of controls is a class of its own that derives virtually from LWindowBase; LWindow (window.h) inherits
// them all. Everything here belongs to the main thread, except where a comment says otherwise. A call on a window or
// a control that does not exist does nothing and answers zero.
#pragma once

#include "gui/core/commands.h"
#include "gui/core/metrics.h"
#include "gui/core/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tolvane {

class ContentView;
class LInterWinMessageHandler;
class LWindowBase;
struct WindowLink;

// A weak reference to a window, for code that may outlive it or whose call may delete it.
class WindowRef {
public:
    WindowRef() = default;
    explicit WindowRef(const LWindowBase& window); // any thread

    // Null once the window has been destroyed, even if the same object was then created again.
    LWindowBase* Get() const;

    // Like Get(), but also null while the window is ending or has not been created.
    LWindowBase* GetIfOpen() const;

    // Any thread. Commands arrive in the order they were posted, also inside modal loops, or not at all.
    void PostCommand(int command, intptr_t extra = 0) const;

private:
    std::shared_ptr<WindowLink> m_link;
    unsigned m_generation = 0;
};

class LWindowBase {
public:
    LWindowBase(const LWindowBase&) = delete;
    LWindowBase& operator=(const LWindowBase&) = delete;
    virtual ~LWindowBase();

    // Events.

    virtual void OnInit() {}        // create and place the controls here
    virtual void OnWindowReady() {} // the first turn of the main loop after OnInit
    virtual void OnDestroy() {}     // the controls still exist
    virtual bool OnOK() { return true; }
    virtual bool OnCancel() { return true; }
    virtual void UpdateControls() {} // after every command, while the window is showing
    virtual void OnCommand(int command, intptr_t extra) = 0;
    virtual void EndDialog(int command) = 0;
    virtual void Close() { EndDialog(kCommandCancel); }

    // State.

    // Created, and neither ending nor destroyed.
    bool IsWindow() const { return m_view && !m_ending; }
    bool IsShowing() const;
    bool IsInitialised() const { return m_initialised; }
    ViewHandle GetView() const;
    ContentView* GetContentView() const { return m_view; }

    // Commands.

    // Runs OnCommand and then, if the window is still there and showing, UpdateControls. A negative command only
    // runs the latter. Returns whether OnCommand ran. The window may have been deleted by then.
    bool SendCommandToSelf(int command, intptr_t extra = 0);
    void PostCommandToSelf(int command, intptr_t extra = 0) const; // any thread

    // Hands a numbered event to the window's LInterWinMessageHandler; false if there is none. Any thread: a worker
    // waits until the main thread has handled it. Event -1 is the command data1 with the extra value data2.
    bool SendEvent(int event, int64_t data1 = 0, int64_t data2 = 0);

    void SetControlCommand(int id, CommandKey key, int command);

    // Controls. Ids are the window's own: those of a window embedded in it are not searched.

    ViewHandle GetControlHandle(int id) const;
    void MoveControl(int id, const PixelRect& rect);
    void MoveControl(int id, int x, int y, int width, int height) { MoveControl(id, {x, y, width, height}); }
    void MoveControlBy(int id, int dx, int dy);
    void SetControlOrigin(int id, int x, int y);
    void SetControlWidth(int id, int width);
    void SetControlHeight(int id, int height);
    PixelRect GetControlRect(int id) const;
    PixelSize GetControlSize(int id) const;
    void ShowControl(int id, bool show);
    void ShowControlRange(int firstId, int lastId, bool show);
    bool IsControlVisible(int id) const;
    void EnableControl(int id, bool enable);
    bool IsControlEnabled(int id) const;

    // Return presses a push button from now on; any other control gets the keyboard.
    void SetDefaultControl(int id);

    // Takes the keyboard from a text that is being edited, which commits it and may raise its commands.
    void LoseEditControlFocus();

    PixelSize GetClientSize() const;

    // Companions.

    // Runs once when the window is destroyed, after OnDestroy and while the controls still exist.
    void WhenDestroyed(std::function<void()> action);

    // Keeps the object until the window is destroyed.
    void AdoptChild(std::shared_ptr<void> child);

    // Runs whenever the window is activated, deactivated or minimised: the moments at which tips go and a mouse
    // capture ends.
    void WhenActivationChanges(std::function<void()> action);

protected:
    LWindowBase();

    // Runs OnDestroy and the companions, cuts every WindowRef and lets go of the view. False if a handler deleted
    // this object on the way.
    bool ReleaseView();
    void NotifyActivationChange();

    ContentView* m_view = nullptr;
    bool m_ending = false;
    bool m_initialised = false;

private:
    friend class LInterWinMessageHandler;
    friend class WindowRef;

    const std::shared_ptr<WindowLink> m_link;
    bool m_releasing = false;
    std::vector<std::function<void()>> m_destroyActions;
    std::vector<std::function<void()>> m_activationActions;
    std::vector<std::shared_ptr<void>> m_children;
};

// Receives a window's numbered events (LWindowBase::SendEvent), always on the main thread.
class LInterWinMessageHandler {
public:
    LInterWinMessageHandler() = default;
    LInterWinMessageHandler(const LInterWinMessageHandler&) = delete;
    LInterWinMessageHandler& operator=(const LInterWinMessageHandler&) = delete;
    virtual ~LInterWinMessageHandler() { Unregister(); }

    // One registration covers every event; further calls do nothing.
    void Register(LWindowBase& window);
    void Unregister();

    virtual void OnMessage(int event, int64_t data1, int64_t data2) = 0;

private:
    std::shared_ptr<WindowLink> m_link;
};

} // namespace tolvane
