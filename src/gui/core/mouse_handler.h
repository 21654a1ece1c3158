// Raw mouse input for owner-drawn controls and windows, and the capture that lets one of them follow the pointer.
#pragma once

#include "gui/core/view.h"

namespace tolvane {

class LWindowBase;
class MouseFilter;

// Positions are pixels from the top-left corner of the view, or of its visible part when it scrolls.
// A handler may be destroyed in any of its own operations, and may outlive its view.
class LMouseHandler {
public:
    LMouseHandler() = default;
    LMouseHandler(const LMouseHandler&) = delete;
    LMouseHandler& operator=(const LMouseHandler&) = delete;
    virtual ~LMouseHandler() { Detach(); }

    // Receives the events of the window's content view, and those that its controls leave alone.
    void Attach(LWindowBase& window);
    void AttachToView(ViewHandle view);
    void Detach();

    // Sends every button event and move of the program to this handler, until ReleaseMouseCapture is called,
    // another handler captures or the window loses the keyboard. Returns the handler that held the capture.
    LMouseHandler* CaptureMouse();
    bool HasMouseCapture() const;

    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnLButtonDown(int /*x*/, int /*y*/) {}
    // Takes the place of the second press of a double click.
    virtual void OnLButtonDblClk(int /*x*/, int /*y*/) {}
    virtual void OnLButtonUp(int /*x*/, int /*y*/) {}
    virtual void OnRButtonDown(int /*x*/, int /*y*/) {}
    virtual void OnRButtonUp(int /*x*/, int /*y*/) {}
    virtual void OnMouseMove(int /*x*/, int /*y*/) {}
    // A line of a wheel counts 8, a pixel of a touchpad 1. Up and left are positive.
    virtual void OnMouseWheel(int /*x*/, int /*y*/, int /*delta*/) {}
    virtual void OnMouseHWheel(int /*x*/, int /*y*/, int /*delta*/) {}

private:
    MouseFilter* m_filter = nullptr; // deletes itself after Detach, as an event may be passing through it
};

// Ends the capture, whoever holds it.
void ReleaseMouseCapture();

enum class MouseButton { Left = 1, Middle = 2, Right = 3 };

bool IsMouseButtonDown(MouseButton button);

LPoint GetMouseScreenPixel();
// The pointer's place and size in a view, or on the screen when there is no view.
LRectangle GetMousePositionInView(ViewHandle view);

} // namespace tolvane
