// The strip that shows how much of the disc the compilation fills. It spans 110 % of the disc.
#pragma once

#include "gui/paint/gui_image.h"
#include "gui/paint/paint_control.h"

namespace tolvane {

// Parts that are absent are empty.
struct CapacityBarParts {
    LRectangle used;
    LRectangle overburn;
    LRectangle free;
    LRectangle endMarker;
};

CapacityBarParts LayOutCapacityBar(LSize size, double usedFraction);

// Drawn at half opacity unless it has the keyboard.
class LCapacityBar : public LPaintControl {
public:
    // 1 is a full disc; more is overburn.
    void SetUsedFraction(double fraction);

    void Paint(LPaintContext& context) override;

private:
    double m_usedFraction = 0;
};

} // namespace tolvane
