// The row of buttons that ends most dialogs.
#pragma once

#include "gui/core/window.h"

namespace tolvane {

// Adds the separator, Help, Cancel and OK along the bottom of the window.
inline void AddDialogButtons(LWindow& window, std::string_view okText = "OK")
{
    window.AddSeparatorDefault(kButtonSeparatorId);
    window.AddHelpButton(0, 0);
    window.AddOkCancelButtons(okText);
    const PixelSize size = window.GetClientSize();
    window.LayoutDialogButtons(0, 0, size.width, size.height);
}

} // namespace tolvane
