#include "app/services/related_programs_pages.h"

#include "gui/core/message_box.h"
#include "services/suite/programs.h"

namespace tolvane {
namespace {

constexpr PixelSize kProgressPageSize{608, 144};
constexpr int kPauseAfterInstallMs = 1500;
constexpr std::string_view kFailureTitle = "Component Download Failure";

void LayoutRelatedInstallProgress(LDialogWindow& page, int x, int y, bool)
{
    constexpr int kMargin = 34;
    constexpr int kPitch = 26;
    constexpr int kWidth = kProgressPageSize.width - 2 * kMargin;
    const ProgressWizardControls controls;
    page.AddStaticTextAt(controls.statusLines[0], "", {}, x + kMargin, y + kPitch, kWidth, kLineHeight);
    page.AddStaticTextAt(controls.statusLines[1], "", {}, x + kMargin, y + 2 * kPitch, kWidth, kLineHeight);
    page.AddProgressBar(controls.bar, x + kMargin, y + 3 * kPitch, kWidth);
}

// The advice about a firewall only where no server answered: a refusal, a bad package or a bad signature is named.
std::string FailureText(const SuiteProgramRow& program, std::string_view reason)
{
    const std::string cause = reason.empty() || reason == kDownloadGotNoAnswer
                                  ? "This might be caused by your firewall being set to block automatic connections."
                                  : std::string(reason) + ".";
    return FormatString("Automatic download of the install-on-demand component \"%s\" failed.\r\n%s", program.title,
                        cause);
}

} // namespace

bool OptionalExtrasListPage::AddTo(LWizard& wizard)
{
    if (m_list.GetCount() > 0)
        wizard.AddPageWithData(*this, {.width = m_list.GetSize().width, .height = m_list.GetSize().height},
                               "Optional Programs and Extras", "Optional useful programs and utilities");
    return m_list.GetCount() > 0;
}

void OptionalExtrasListPage::OnInit()
{
    m_list.AddControls(0, 0);
}

void OptionalExtrasListPage::OnSetActive()
{
    m_skipped = false;
    if (m_installerMode) {
        GetWizard()->SetCancelText(m_list.GetCount() == 1 ? "Skip" : "Skip All");
        GetWizard()->ShowControl(kCommandBack, false);
    }
}

bool OptionalExtrasListPage::OnOK()
{
    m_selection = m_skipped ? 0 : m_list.GetSelection();
    m_skipped ? RestartRelatedOfferCount() : EndRelatedOffers();
    return true;
}

bool OptionalExtrasListPage::OnCancel()
{
    if (m_installerMode && !IsVirtualKeyDown(kKeyEscape)) {
        m_skipped = true;
        GetWizard()->GoNext();
    }
    return !m_installerMode;
}

void OptionalExtrasListPage::OnCommand(int command, intptr_t extra)
{
    if (!m_list.OnCommand(command))
        LWizardPage::OnCommand(command, extra);
}

void OptionalExtrasListPage::UpdateControls()
{
    m_list.UpdateControls();
    if (LWizard* wizard = GetWizard()) {
        for (const int button : {kCommandOk, kCommandFinish})
            wizard->EnableControl(button, m_list.GetSelection() != 0);
    }
}

void RelatedInstallProgressPage::AddTo(LWizard& wizard)
{
    wizard.AddPageWithData(*this, {"", kProgressPageSize.width, kProgressPageSize.height, LayoutRelatedInstallProgress},
                           "Installing Related Programs",
                           "Please wait while setup installs the selected related programs on your computer.");
}

void RelatedInstallProgressPage::Run()
{
    ShowButtonsDisabled();
    bool installedAny = false;
    for (const RelatedProgram& program : GetRelatedPrograms(m_selection)) {
        const TaskResult result = Install(*program.row);
        if (result == TaskResult::Cancelled)
            break;
        installedAny |= result == TaskResult::Done;
    }
    if (installedAny)
        WaitForStop(kPauseAfterInstallMs);
    PressDefaultButton();
}

TaskResult RelatedInstallProgressPage::Install(const SuiteProgramRow& program)
{
    const ProductLinkInfo link{.name = program.name, .referralTag = "rp"};
    m_failure.clear();
    TaskResult result = DownloadInstallOnDemand(*this, link);
    if (result == TaskResult::Failed && WantsRetry(program)) {
        m_failure.clear();
        result = DownloadInstallOnDemand(*this, link);
    }
    if (result == TaskResult::Failed)
        ReportFailure(program);
    return result;
}

bool RelatedInstallProgressPage::WantsRetry(const SuiteProgramRow& program)
{
    if (!m_retries)
        m_retries = LMessageBox::AskFirstButton(GetWizard(), FailureText(program, m_failure), kFailureTitle,
                                                "Try Again", "Skip");
    return *m_retries;
}

void RelatedInstallProgressPage::ReportFailure(const SuiteProgramRow& program)
{
    if (m_websiteOpened || !HasProductPage(program))
        return;
    m_websiteOpened = true;
    LMessageBox box(GetWizard(),
                    FailureText(program, m_failure) +
                        "\n\nThe website will now be opened where you can download it manually.",
                    kFailureTitle);
    box.buttons = {"Open Website"};
    box.Run();
    OpenProductPage(program);
}

} // namespace tolvane
