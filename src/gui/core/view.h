// Views as code outside the toolkit sees them: opaque handles, and their places in pixels from the top left.
#pragma once

#include "image/buffer/rectangle.h"

class QWidget;

namespace tolvane {

// A control, or the content of a window. It dies with its window, so look it up when it is needed and do not keep it.
// Every function that takes one accepts null.
using ViewHandle = QWidget*;

using PixelPoint = LPoint;
using PixelSize = LSize;

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool operator==(const PixelRect&) const = default;
};

// Where a control waits, out of sight, until a layout places it.
constexpr PixelRect kUnplacedRect{0, -300, 500, 30};

void ShowHandle(ViewHandle view, bool show);
void EnableHandle(ViewHandle view, bool enable);
bool IsHandleEnabled(ViewHandle view);

// Neither the view nor a view around it is hidden. Its window need not be on the screen.
bool IsHandleVisible(ViewHandle view);

// The view is showing, in a window that is neither minimised nor wholly covered.
bool IsHandleOnScreen(ViewHandle view);

// Activates the view's window and gives the view the keyboard.
void FocusHandle(ViewHandle view);
ViewHandle GetFocusedView();

PixelPoint ViewPointToScreen(ViewHandle view, PixelPoint point);
PixelPoint ScreenPointToView(ViewHandle view, PixelPoint point);

} // namespace tolvane
