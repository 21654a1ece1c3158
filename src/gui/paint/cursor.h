// The shape of the pointer, over one view or for the whole program.
#pragma once

#include "gui/core/view.h"
#include "gui/paint/image_ids.h"

namespace tolvane {

enum class CursorShape { Arrow, Hand, IBeam, ResizeHorizontal };

void SetViewCursor(ViewHandle view, CursorShape shape);

// Gives the pointer back to the windows.
void SetArrowCursor();

class LCursorCache {
public:
    // Shows the desktop's busy pointer until SetArrowCursor. Calls do not nest.
    static void SetWaitCursor();
    // Shows a picture as the pointer until SetArrowCursor. A negative hot spot stands for the picture's centre.
    static void SetCursor(ImageId id, int hotX = -1, int hotY = -1);
};

} // namespace tolvane
