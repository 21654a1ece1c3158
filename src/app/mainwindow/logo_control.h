// Fills the main window while a tab without a compilation is showing.
#pragma once

#include "gui/paint/paint_control.h"

namespace tolvane {

class LQorLogoBackgroundControl : public LPaintControl {
public:
    void Paint(LPaintContext& context) override;
};

} // namespace tolvane
