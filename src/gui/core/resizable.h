// The handler of a window that the user can resize (LWindowFrame::SetResizableHandler).
#pragma once

#include "gui/core/commands.h"
#include "gui/core/view.h"

namespace tolvane {

enum class SizingEdge {
    None = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    TopLeft = 4,
    TopRight = 5,
    Bottom = 6,
    BottomLeft = 7,
    BottomRight = 8,
};

// Which edge or corner was dragged to turn one rectangle into the other.
SizingEdge FindSizingEdge(const PixelRect& before, const PixelRect& after);

class LResizable {
public:
    virtual ~LResizable() = default;

    // Lays the client area out.
    virtual void OnSize(int width, int height) = 0;

    // If not negative, each step of a resize by the user sends the window this event (LWindowBase::SendEvent) with
    // a SizingEdge and a PixelRect* to the client area on the screen, which the window may change.
    int sizingEvent = -1;

    // Sent in place of maximising and of leaving the maximised state.
    int zoomCommand = kNoCommand;
    int unzoomCommand = kNoCommand;

    int minimizeCommand = kNoCommand;
};

} // namespace tolvane
