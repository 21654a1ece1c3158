#include "app/services/related_programs_offer.h"

#include "app/services/related_programs_pages.h"

namespace tolvane {
namespace {

constexpr std::string_view kWizardTitle = "Optional Programs and Extras";

class OptionalExtrasDialog : public LDialogWindow {
public:
    void OnInit() override
    {
        SetTitle("Optional Extras for Tolvane");
        m_list.AddControls(kDialogMarginX, kDialogMarginY);
        const int width = m_list.GetSize().width + 2 * kDialogMarginX;
        const int separatorTop = kDialogMarginY + m_list.GetSize().height;
        const int top = separatorTop + kDialogMarginY;
        const int okLeft = width - kDialogMarginX - kButtonWidth;
        AddSeparator(kSeparator, 0, separatorTop, width);
        AddPushButton(kAskLater, "Ask Me Later", kDialogMarginX, top, kButtonWidth, kLineHeight);
        AddPushButton(kNoThanks, "No Thanks", okLeft - kControlGap - kButtonWidth, top, kButtonWidth, kLineHeight);
        AddOkButton(okLeft, top, kButtonWidth);
        SetSize(width, top + kLineHeight + kDialogMarginY);
    }

    void UpdateControls() override
    {
        m_list.UpdateControls();
        const bool chosen = m_list.GetSelection() != 0;
        EnableControl(kAskLater, !chosen);
        EnableControl(kNoThanks, !chosen);
        EnableControl(kCommandOk, chosen);
    }

    void OnCommand(int command, intptr_t extra) override
    {
        if (command == kNoThanks) {
            EndRelatedOffers();
            EndDialog(kCommandCancel);
        } else if (!m_list.OnCommand(command)) {
            LDialogWindow::OnCommand(command == kAskLater ? kCommandCancel : command, extra);
        }
    }

    bool OnCancel() override
    {
        RestartRelatedOfferCount();
        return true;
    }

    bool OnOK() override
    {
        EndRelatedOffers();
        RunRelatedInstallWizard(this, m_list.GetSelection());
        return true;
    }

private:
    enum ControlId { kAskLater = 123, kNoThanks = 124, kSeparator = 125 };
    static constexpr int kButtonWidth = CharsWide(14);

    RelatedProgramList m_list{*this};
};

} // namespace

void OfferRelatedPrograms()
{
    if (CountRunTowardsRelatedOffer())
        OptionalExtrasDialog().DoModalWithSize(nullptr, 0, 0); // OnInit finds the size
}

void RunRelatedProgramsWizard(LWindow& parent)
{
    OptionalExtrasListPage listPage(false);
    RelatedInstallProgressPage progressPage(listPage.GetSelection());
    LWizard wizard;
    if (!listPage.AddTo(wizard))
        return parent.InfoBox("All related tools are installed already.", kWizardTitle);
    progressPage.AddTo(wizard);
    wizard.DoModal(&parent, kWizardTitle);
}

void RunRelatedInstallWizard(LWindow* parent, RelatedProgramSelection selection)
{
    if (GetRelatedPrograms(selection).empty())
        return;
    RelatedInstallProgressPage page(selection);
    LWizard wizard;
    page.AddTo(wizard);
    wizard.DoModal(parent, kWizardTitle);
}

} // namespace tolvane
