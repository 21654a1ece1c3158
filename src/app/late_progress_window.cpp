/*
 * Holds back a progress window until its deadline has passed. The task's waits and cancel checks
 * call OpenIfDue, which opens the window and replays the status, fraction and mode kept until
 * then. An error opens it at once.
 */
#include "app/late_progress_window.h"

namespace tolvane {

bool LateProgressWindow::OpenIfDue()
{
    if (m_open || !m_due.HasPassed())
        return m_open;
    m_open = m_window.Show(m_parent);
    m_window.SetStatusText(m_status[0], 0);
    m_window.SetStatusText(m_status[1], 1);
    m_window.SetProgress(m_fraction);
    SetIndeterminate(m_indeterminate);
    return m_open;
}

WaitResult LateProgressWindow::WaitForPollSet(LPollSet& set, int timeoutMs)
{
    const Deadline end(timeoutMs);
    while (!OpenIfDue()) {
        // A slice ends when the window falls due: with 120 ms of the delay left and a timeout of
        // 500 ms, the first is 120 ms. The minimum of 1 ms keeps the loop from spinning.
        const int sliceMs = end.RemainingMs(std::max(m_due.RemainingMs(), 1));
        const WaitResult result = LSilentTaskContext().WaitForPollSet(set, sliceMs);
        if (result != WaitResult::TimedOut || end.HasPassed())
            return result;
    }
    return m_window.WaitForPollSet(set, end.RemainingMs());
}

void LateProgressWindow::ReportError(std::string_view text)
{
    // Moves the deadline to now, so that OpenIfDue does not hold the error back.
    m_due = Deadline(0);
    OpenIfDue();
    m_window.ReportError(text);
}

void LateProgressWindow::SetStatusText(std::string_view text, int line)
{
    if (m_open)
        m_window.SetStatusText(text, line);
    else if (size_t(line) < m_status.size())
        m_status[size_t(line)] = text;
}

void LateProgressWindow::SetProgress(double fraction)
{
    m_fraction = fraction;
    m_window.SetProgress(fraction);
}

void LateProgressWindow::SetIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    if (indeterminate)
        m_window.StartIndeterminateProgress();
    else
        m_window.StopIndeterminateProgress();
}

} // namespace tolvane
