/*
 * Builds dialogs from a template or a given size, runs them modally and fits the layout table to
 * the window. For a template, the window is created first, then the callback adds the controls and
 * fills the layout, and only then is the final size known and the button row placed.
 */
#include "gui/core/dialog_window.h"

#include <algorithm>

namespace tolvane {

LDialogWindow::~LDialogWindow()
{
    DestroyWindow(); // while the layout still exists
}

// Nothing if the layout has a button row of its own, or the window no buttons.
int LDialogWindow::GetHeightBelowLayout()
{
    if (m_layout.FindCell(kCommandOk) || m_layout.FindCell(kCommandCancel))
        return 0;
    if (!GetControlHandle(kCommandOk) && !GetControlHandle(kCommandCancel))
        return 0;
    return GetButtonAreaHeight() + (GetControlHandle(kButtonSeparatorId) ? kCharHeight : 0);
}

PixelSize LDialogWindow::ApplyTemplate(const LDialogGenData& dialog, bool withButtons)
{
    m_fromTemplate = true;
    if (dialog.createControls)
        dialog.createControls(*this, 0, 0, withButtons);
    const PixelSize needed = m_layout.MeasureSize();
    // Must follow createControls, as both the layout and the buttons come from it. A 300 x 200
    // template with a 320 x 190 layout and 30 for the buttons gives 320 x 220.
    return {std::max(dialog.width, needed.width), std::max(dialog.height, needed.height + GetHeightBelowLayout())};
}

bool LDialogWindow::CreateFromTemplate(const LDialogGenData& dialog)
{
    // A window that already exists is only centred and shown; running the template again would add
    // its controls a second time.
    if (IsWindow()) {
        CenterOnParent();
        Show(true);
        return true;
    }
    if (!CreateDialogWindow(dialog.width, dialog.height))
        return false;

    SetClosable(dialog.closable);
    SetTitle(dialog.title);
    const PixelSize size = ApplyTemplate(dialog, true);
    SetSize(size.width, size.height);
    LayoutDialogButtons(0, 0, size.width, size.height);
    return true;
}

bool LDialogWindow::DoModalFromTemplate(LWindow* parent, const LDialogGenData& dialog)
{
    return CreateFromTemplate(dialog) && DoModal(parent, Placement::CenterOnScreen);
}

bool LDialogWindow::DoModalWithSize(LWindow* parent, int halfWidth, int halfHeight)
{
    return CreateDialogWindow(2 * halfWidth, 2 * halfHeight) && DoModal(parent, Placement::CenterOnScreen);
}

bool LDialogWindow::DoModalWithCharSize(LWindow* parent, double columns, double lines)
{
    return CreateDialogWindow(CharsWide(columns), CharsHigh(lines)) && DoModal(parent, Placement::CenterOnScreen);
}

bool LDialogWindow::DoModal(LWindow* parent, Placement placement)
{
    // Not after the run: by then a handler may have deleted the dialog.
    WhenDestroyed([this] { m_layout.Reset(); });
    return LWindow::DoModal(parent, placement);
}

void LDialogWindow::ArrangeLayout(const PixelRect& rect)
{
    if (m_layout.HasRows())
        m_layout.Arrange(*this, rect);
}

void LDialogWindow::RelayoutControls()
{
    // A resize handler takes over completely. Otherwise the layout gets the client area less the
    // strip for buttons it does not place itself.
    if (HasResizableHandler()) {
        LWindow::RelayoutControls();
    } else if (IsInitialised() && m_layout.HasRows()) {
        const PixelSize size = GetClientSize();
        ArrangeLayout({0, 0, size.width, size.height - GetHeightBelowLayout()});
    }
}

void LOkDialog::OnInit()
{
    // SetOkText only stores the caption, so it must be called before this runs to have an effect.
    SetButtonText(kCommandOk, m_okText);
}

} // namespace tolvane
