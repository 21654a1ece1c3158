// A window's command links: large buttons with a title and a note, which post their id as a command.
#pragma once

#include "gui/core/paint_controls.h"

#include <string_view>

namespace tolvane {

class LCommandLinkControls : public virtual LPaintControls {
public:
    void AddCommandLinkButton(int id, std::string_view title, std::string_view note);
    // The size that its texts need; 0 by 0 for any other control.
    PixelSize GetCommandLinkButtonSize(int id) const;
};

} // namespace tolvane
