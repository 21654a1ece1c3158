// Keyboard input for portable code.
#pragma once

#include "gui/core/key.h"
#include "gui/core/view.h"

namespace tolvane {

class KeyFilter;
class LWindow;
class LWindowBase;

// Sees the keys that reach a view: those typed in it and those that the controls inside it leave unused.
// Each operation answers whether it has handled the key.
class LKeyHandler {
public:
    LKeyHandler() = default;
    LKeyHandler(const LKeyHandler&) = delete;
    LKeyHandler& operator=(const LKeyHandler&) = delete;
    virtual ~LKeyHandler() { Detach(); }

    // A view that has a handler keeps it.
    void Attach(ViewHandle view);
    void Attach(const LWindowBase& window);
    void Detach();

    virtual bool OnChar(char) { return false; } // Latin-1, after OnKeyDown has declined; never with Command
    virtual bool OnKeyDown(LKey) { return false; }
    virtual bool OnKeyRepeat(LKey) { return false; }
    virtual bool OnKeyUp(LKey) { return false; } // without the modifiers, unless the key is one

private:
    friend class KeyFilter;

    KeyFilter* m_filter = nullptr; // belongs to the view
};

// Sends the window the command that the table, or else the built-in shortcuts, give the key.
bool HandleAcceleratorKey(LWindow& window, LKey key, AcceleratorTable table = {});

} // namespace tolvane
