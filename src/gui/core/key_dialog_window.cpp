#include "gui/core/key_dialog_window.h"

namespace tolvane {

bool LResizableDialog::CreateChildWindow(LWindow* parent, std::string_view section, double columns, double lines,
                                         double minColumns, double minLines)
{
    const PixelSize size{CharsWide(columns), CharsHigh(lines)};
    const PixelSize minimum{CharsWide(minColumns), CharsHigh(minLines)};
    if (!CreateResizableWindow(size.width, size.height, parent)) {
        Show(true);
        return false;
    }
    AttachKeyHandler();
    SetResizableHandler(this);
    SetMinSize(minimum.width, minimum.height);
    RestorePlacement(section, size, minimum);
    WhenDestroyed(
        [frame = static_cast<LWindowFrame*>(this), name = std::string(section)] { frame->SavePlacement(name); });
    return DoModal(parent, Placement::CenterOnScreen);
}

void LResizableDialog::OnSize(int width, int height)
{
    const int top = GetToolbarHeight();
    ArrangeLayout({0, top, width, LayoutBottomBar(width, height) - top});
}

} // namespace tolvane
