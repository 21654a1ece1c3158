/*
 * Lets a page steer the wizard that holds it, through a window reference that OnInit fills in.
 * Calls made while no wizard is open find null and do nothing.
 */
#include "gui/controls/wizard.h"
#include "gui/core/toolkit.h"

namespace tolvane {

LWizard* LWizardPage::GetWizard() const
{
    return dynamic_cast<LWizard*>(m_wizard.GetIfOpen());
}

void LWizardPage::Close()
{
    m_wizard.PostCommand(kCommandCancel);
}

void LWizardPage::OnHelp()
{
    ShowHelpTopic("index");
}

void LWizardPage::EnableBackAndNext(bool back, bool next)
{
    if (LWizard* wizard = GetWizard()) {
        wizard->EnableControl(kCommandBack, back);
        wizard->EnableControl(kCommandOk, next);
    }
}

void LWizardPage::ShowButton(int id, bool show)
{
    if (LWizard* wizard = GetWizard()) {
        wizard->ShowControl(id, show);
        // Visibility decides the default button, so the layout follows.
        wizard->LayoutButtons();
    }
}

void LWizardPage::ShowFinishOnly()
{
    // m_buttons stays as it was, so ShowButtonsDisabled still brings back the usual set.
    if (LWizard* wizard = GetWizard())
        wizard->ShowButtons({.back = false, .next = false, .finish = true, .help = m_buttons.help}, true);
}

void LWizardPage::ShowButtonsDisabled()
{
    if (LWizard* wizard = GetWizard())
        wizard->ShowButtons(m_buttons, false);
}

void LWizardPage::PressDefaultButton()
{
    LWizard* wizard = GetWizard();
    // Goes by the page's usual buttons, not by those shown at the moment.
    if (wizard && m_buttons.next)
        wizard->GoNext();
    else if (wizard && m_buttons.finish)
        wizard->Finish();
}

} // namespace tolvane
