// The wizard pages on which related programs are chosen and installed.
#pragma once

#include "app/services/related_program_list.h"
#include "gui/controls/progress_wizard.h"

namespace tolvane {

class OptionalExtrasListPage : public LWizardPage {
public:
    // In the installer, Cancel skips the page.
    explicit OptionalExtrasListPage(bool installerMode) : m_installerMode(installerMode) {}

    // False, and nothing is added, when no program is missing.
    bool AddTo(LWizard& wizard);

    // Set when the page is left forwards.
    const RelatedProgramSelection& GetSelection() const { return m_selection; }

    void OnInit() override;
    void OnSetActive() override;
    bool OnOK() override;
    bool OnCancel() override;
    void OnCommand(int command, intptr_t extra) override;
    void UpdateControls() override;

private:
    RelatedProgramList m_list{*this};
    RelatedProgramSelection m_selection = 0;
    bool m_installerMode;
    bool m_skipped = false;
};

class RelatedInstallProgressPage : public LProgressWizard {
public:
    // The selection is read when the page is shown.
    explicit RelatedInstallProgressPage(const RelatedProgramSelection& selection) : m_selection(selection) {}

    void AddTo(LWizard& wizard);

private:
    void Run() override;
    // The page words a failure itself, with the first reason: unpacking reports its own before the download's end.
    void ShowError(std::string_view reason) override
    {
        if (m_failure.empty())
            m_failure = reason;
    }
    TaskResult Install(const SuiteProgramRow& program);
    bool WantsRetry(const SuiteProgramRow& program);
    void ReportFailure(const SuiteProgramRow& program);

    const RelatedProgramSelection& m_selection;
    std::optional<bool> m_retries; // asked once
    std::string m_failure;         // of the last download
    bool m_websiteOpened = false;
};

} // namespace tolvane
