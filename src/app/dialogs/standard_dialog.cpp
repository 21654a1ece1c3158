/*
 * Builds and runs a modal dialog from the form that a derived class passes in. Run creates the
 * window, whose callback calls the derived CreateControls before it adds the shared buttons, then
 * places the buttons and shows the dialog.
 */
#include "app/dialogs/standard_dialog.h"

#include "services/usage/web_links.h"

namespace tolvane {

bool StandardDialog::Run(LWindow* parent)
{
    const auto createControls = [this](LDialogWindow&, int, int, bool) {
        CreateControls();
        if (m_form.hasSeparator)
            AddSeparatorDefault(kButtonSeparatorId);
        AddHelpButton(0, 0);
        AddOkCancelButtons(m_form.okText);
    };
    // A window that cannot be created gives false, which callers cannot tell from Cancel.
    if (!CreateFromTemplate({m_form.title, m_form.width, m_form.height, createControls}))
        return false;
    // The buttons must exist by now, so this follows the creation.
    ArrangeButtons();
    return DoModal(parent, parent ? Placement::CenterOnParent : Placement::CenterOnScreen);
}

void StandardDialog::OnHelp()
{
    OpenHelpTopic(m_form.helpTopic);
}

void StandardDialog::AddLabel(int id, std::string_view text, int x, int y, int width, int height)
{
    AddStaticTextAt(id, text, {}, x, y, width, height);
}

void StandardDialog::EnableControls(std::initializer_list<int> ids, bool enable)
{
    for (const int id : ids)
        EnableControl(id, enable);
}

void StandardDialog::ArrangeButtons()
{
    LayoutDialogButtonsWithExtra(m_form.extraButton, 0, 0, m_form.width, m_form.height);
}

} // namespace tolvane
