#include "gui/paint/control_font.h"

#include "gui/widgets/qt_paint.h"

#include <QWidget>

namespace tolvane {

LGuiFont GetControlFont(ViewHandle view)
{
    return view ? FromQFont(view->font()) : LGuiFont();
}

void ApplyGuiFontToView(ViewHandle view, const LGuiFont& font)
{
    if (view)
        view->setFont(ToQFont(font));
}

} // namespace tolvane
