#include "gui/controls/progress_wizard.h"

namespace tolvane {
namespace {

constexpr int kStartTimer = 100;

} // namespace

LProgressWizard::LProgressWizard(ProgressWizardControls controls)
    : LModalSessionWait(static_cast<LWindow&>(*this)), m_controls(controls), m_start([this](int) { RunOnce(); })
{}

void LProgressWizard::OnInit()
{
    for (const int id : m_controls.statusLines) {
        SetStaticText(id == ProgressWizardControls::kNone ? ProgressWizardControls::kUnusedLine : id, "");
        EnableControl(id, false);
    }
}

bool LProgressWizard::OnCancel()
{
    Stop();
    return true;
}

void LProgressWizard::OnSetActive()
{
    if (IsWindow())
        m_start.SetTimer(kStartTimer, 0);
}

// The page can be left again before the timer fires, or left and shown again while the job is still on the stack.
void LProgressWizard::RunOnce()
{
    if (m_running || !GetWizard() || GetWizard()->GetCurrentPage() != this)
        return;
    m_running = true;
    Run();
    m_running = false;
}

void LProgressWizard::SetStatusText(std::string_view text, int line)
{
    if (line < 0 || line >= std::ssize(m_controls.statusLines))
        return;
    SetStaticText(m_controls.statusLines[line], text);
    EnableControl(m_controls.statusLines[line], true);
}

} // namespace tolvane
