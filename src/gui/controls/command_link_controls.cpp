/*
 * Creates a paint control for the id, then attaches the button to it; the size query finds that
 * button again by id.
 */
#include "gui/controls/command_link_controls.h"

#include "gui/controls/command_link_button.h"

namespace tolvane {

void LCommandLinkControls::AddCommandLinkButton(int id, std::string_view title, std::string_view note)
{
    AddScrollPaintControl(id, {}, kUnplacedRect);
    LPaintControl::AttachAndHandOver(std::make_unique<LCommandLinkButton>(title, note), *this, id);
}

PixelSize LCommandLinkControls::GetCommandLinkButtonSize(int id) const
{
    // Null when the id leads to no command link button.
    const auto* button = dynamic_cast<LCommandLinkButton*>(FindPaintControlForView(GetControlHandle(id)));
    return button ? button->GetPreferredSize() : PixelSize{};
}

} // namespace tolvane
