// The views on which owner-drawn controls paint. An LPaintControl attaches itself to one by its id.
#pragma once

#include "gui/core/window_base.h"

namespace tolvane {

struct LPaintControlOptions {
    bool horizontalScroller = false;
    bool verticalScroller = false;
    bool ignoresMouse = false;
};

class LPaintControls : public virtual LWindowBase {
public:
    void AddPaintControl(int id) { AddScrollPaintControl(id, {}); }
    // With a scroller the id names a scroll view around the drawing, for an LScrollPaintControl.
    void AddScrollPaintControl(int id, LPaintControlOptions options, const PixelRect& rect = {});
};

} // namespace tolvane
