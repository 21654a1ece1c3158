#include "app/services/first_run_installer.h"

#include "app/messages.h"
#include "app/services/related_programs_pages.h"
#include "base/descriptor.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/process.h"
#include "base/product.h"
#include "base/system_info.h"
#include "gui/core/message_box.h"
#include "gui/core/progress_window.h"
#include "platform/desktop_entry.h"
#include "services/installer/install_steps.h"
#include "services/installer/localized_build.h"
#include "services/suite/programs.h"
#include "services/usage/install_record.h"
#include "services/usage/split_tests.h"
#include "services/usage/usage_counters.h"

namespace tolvane {
namespace {

constexpr Setting<bool> kContinueInstallAtExit{"Settings", "ContinueInstallAtExit"};

// The templates of the menus and the programs of Blu-ray menus are among them.
void ReportSharedCopyFailure(const std::optional<SharedCopyFailure>& failure)
{
    if (failure) {
        PrintLines(FormatString("Tolvane cannot copy all its shared files, such as its menu templates: %s: %s. It "
                                "tries again at its next start.",
                                EscapeName(failure->path), SystemErrorText(failure->error)));
    }
}

class LanguageOfferPage : public LWizardPage {
public:
    explicit LanguageOfferPage(const LocalizedBuildRow* build) : m_build(build) {}

    bool AddTo(LWizard& wizard)
    {
        if (m_build)
            wizard.AddPageWithData(*this, {.width = kSize.width, .height = kSize.height}, "Language Selection", "");
        return m_build != nullptr;
    }

    bool HasStartedBuild() const { return m_started; }

    void OnInit() override
    {
        constexpr int kWidth = kSize.width - 2 * kDialogMarginX;
        constexpr int kHeight = 2 * kLineHeight;
        constexpr int kPitch = kHeight + kRowGap;
        AddStaticTextAt(kQuestion, m_build->question, {}, kDialogMarginX, kDialogMarginY, kWidth, kHeight);
        AddCommandLinkButton(kInstall, FormatString(m_build->linkText, m_build->version), "");
        MoveControl(kInstall, kDialogMarginX, kDialogMarginY + kPitch, kWidth, kHeight);
        AddCommandLinkButton(kContinue, FormatString("Continue installing English (v %s)", kProductVersion), "");
        MoveControl(kContinue, kDialogMarginX, kDialogMarginY + 2 * kPitch, kWidth, kHeight);
    }

    void OnSetActive() override
    {
        ShowCancel(false);
        ShowNext(false);
        ShowFinish(false);
    }

    void OnKillActive() override { ShowCancel(true); }

    bool OnCancel() override
    {
        return LMessageBox::AskFirstButton(GetWizard(), "This will cancel your Tolvane installation.", "Exit Setup",
                                           "Don't Install", "Continue Install");
    }

    void OnCommand(int command, intptr_t extra) override
    {
        if (command == kInstall && GetWizard())
            Install();
        else if (command == kContinue && GetWizard())
            GetWizard()->GoNext();
        else
            LWizardPage::OnCommand(command, extra);
    }

private:
    enum ControlId { kQuestion = 1001, kInstall = 1002, kContinue = 1003 };
    static constexpr PixelSize kSize{650, 200};

    void Install()
    {
        const auto install = [this](LTaskContext& task) { return InstallLocalizedBuild(task, *m_build); };
        m_started = LProgressWindow(m_build->progressTitle).RunModal(GetWizard(), install) == TaskResult::Done;
        if (m_started && GetWizard())
            GetWizard()->Finish();
    }

    const LocalizedBuildRow* m_build;
    bool m_started = false;
};

} // namespace

bool RunInstallerWizard(std::string_view languageCode)
{
    LanguageOfferPage languagePage(FindLocalizedBuild(languageCode));
    OptionalExtrasListPage extrasPage(true);
    LWizard wizard;
    const bool offersLanguage = languagePage.AddTo(wizard);
    const bool offersExtras = extrasPage.AddTo(wizard);
    if (!offersLanguage && !offersExtras)
        return false;

    const bool finished = wizard.DoModal(nullptr, FormatString("Installing %s v %s", kProductName, kProductVersion));
    if (finished && extrasPage.GetSelection() != 0)
        StartRelatedProgramsInstall(extrasPage.GetSelection());
    return languagePage.HasStartedBuild();
}

FirstRunInstaller::FirstRunInstaller(bool asked, bool interactive)
    : m_asked(asked), m_interactive(interactive), m_program(GetExecutablePath())
{}

bool FirstRunInstaller::CopyProgram()
{
    if (const std::optional<std::string> copy = CopyAppToApplications()) {
        m_program = *copy;
        return true;
    }
    m_failure = {FormatString("Failed to install %s Version %s", kProductTitle, kProductVersion),
                 FormatString("Please move %s to %s and run.", GetBundlePath(), GetProgramFolder(kProductName))};
    return false;
}

FirstRunInstaller::Outcome FirstRunInstaller::Run()
{
    const bool copies = m_asked && !IsRunningFromApplications();
    if (copies && !CopyProgram())
        return Outcome::Failed;
    if (!m_asked && !IsInstalledCopyNewer()) {
        ReportSharedCopyFailure(CompleteSharedInstallFiles());
        return Outcome::GoOn;
    }

    kContinueInstallAtExit.Set(true);
    ClearSplitTests();
    DeleteUsageCountersFile();
    ReportSharedCopyFailure(PerformInstallSteps());

    if (m_interactive && RunInstallerWizard(GetLanguageCode()))
        return Outcome::HandedOver;
    if (copies && m_interactive)
        LaunchProgramNoWait({m_program});
    return copies ? Outcome::HandedOver : Outcome::GoOn;
}

void FirstRunInstaller::Finish() const
{
    // A script's run leaves the desktop alone.
    if (!kContinueInstallAtExit.Get() || (!m_interactive && !m_asked))
        return;
    if (m_asked || !HasApplicationEntry())
        WriteApplicationEntry(m_program);
    kContinueInstallAtExit.Set(false);
}

} // namespace tolvane
