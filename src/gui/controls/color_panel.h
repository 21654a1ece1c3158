// The panel that asks for a colour.
#pragma once

#include "gui/paint/color.h"

#include <optional>

namespace tolvane {

class LWindowBase;

// Nothing when the user cancels.
std::optional<LGuiColor> ShowColorPanel(const LWindowBase* owner, LGuiColor initial);

} // namespace tolvane
