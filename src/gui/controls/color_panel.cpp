#include "gui/controls/color_panel.h"

#include "gui/cocoa/qt_paint.h"
#include "gui/core/window_base.h"

#include <QColorDialog>
#include <QPointer>

namespace tolvane {

std::optional<LGuiColor> ShowColorPanel(const LWindowBase* owner, LGuiColor initial)
{
    // The owner takes the panel along if it is destroyed during the run.
    const QPointer panel = new QColorDialog(ToQColor(initial), owner ? owner->GetView() : nullptr);
    std::optional<LGuiColor> chosen;
    if (panel->exec() == QDialog::Accepted)
        chosen = FromQColor(panel->selectedColor());
    delete panel;
    return chosen;
}

} // namespace tolvane
