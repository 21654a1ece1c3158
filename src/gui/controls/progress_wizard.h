// A wizard page that runs a job each time it is shown, and is that job's task context.
#pragma once

#include "base/window_timers.h"
#include "gui/controls/wizard.h"
#include "gui/core/modal_session.h"

#include <array>

namespace tolvane {

// The controls that a derived page creates for the job to report in.
struct ProgressWizardControls {
    static constexpr int kNone = -1;
    static constexpr int kUnusedLine = 7604;

    std::array<int, 3> statusLines{7602, 7603, kNone};
    int bar = 7605;
};

// Cancelling the wizard or leaving the page cancels the job.
class LProgressWizard : public LWizardPage, public LModalSessionWait {
public:
    explicit LProgressWizard(ProgressWizardControls controls = {});

    void OnInit() override;
    void OnDestroy() override { m_start.KillAll(); }
    bool OnCancel() override;
    void OnSetActive() override;
    void OnKillActive() override { End(); }
    LModalSessionWait* GetModalSession() override { return this; }

    void ReportError(std::string_view text) override { ShowError(text); }
    void SetStatusText(std::string_view text, int line = 0) override;
    void SetProgress(double fraction) override { LWizardPage::SetProgress(m_controls.bar, fraction); }
    void StartIndeterminateProgress() override { StartProgressIndeterminate(m_controls.bar); }
    void StopIndeterminateProgress() override { StopProgressIndeterminate(m_controls.bar); }

protected:
    // The job, on the main thread. Afterwards it decides how the wizard goes on.
    virtual void Run() = 0;
    virtual void ShowError(std::string_view text) { ErrorBoxProductCaption(text); }

private:
    void RunOnce();

    ProgressWizardControls m_controls;
    LWindowTimers m_start;
    bool m_running = false;
};

} // namespace tolvane
