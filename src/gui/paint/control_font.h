// The fonts of controls.
#pragma once

#include "gui/core/view.h"
#include "gui/paint/font.h"

namespace tolvane {

// The system font when there is no view.
LGuiFont GetControlFont(ViewHandle view);
void ApplyGuiFontToView(ViewHandle view, const LGuiFont& font);

} // namespace tolvane
