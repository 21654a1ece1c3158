/*
 * Leads the waits of a task to WaitForPollSet(), the one that a derived context replaces, and fits
 * the reports of a sub-task into those of its outer task.
 */
#include "base/task_context.h"

#include "base/clock.h"

namespace tolvane {

WaitResult LTaskContext::WaitForPollSet(LPollSet& set, int timeoutMs)
{
    constexpr int kCancelCheckMs = 50;
    const Deadline deadline(timeoutMs);
    while (!IsCancelled()) {
        // Readiness is looked at before the deadline, so a timeout of 0 still polls once. A task
        // that is already cancelled gives Stopped even if an entry is ready.
        if (set.Wait(deadline.RemainingMs(kCancelCheckMs)))
            return WaitResult::Ready;
        if (deadline.HasPassed())
            return WaitResult::TimedOut;
    }
    return WaitResult::Stopped;
}

bool LTaskContext::WaitForStop(int timeoutMs)
{
    // An empty set is never ready, which leaves only a stop or the timeout.
    LPollSet nothing;
    return WaitForPollSet(nothing, timeoutMs) == WaitResult::Stopped;
}

WaitResult LTaskContext::WaitForSignal(const LSignalObject& signal, int timeoutMs)
{
    return WaitForDescriptor(signal.GetDescriptor(), POLLIN, timeoutMs);
}

WaitResult LTaskContext::WaitForDescriptor(int descriptor, short events, int timeoutMs)
{
    LPollSet set(descriptor, events);
    return WaitForPollSet(set, timeoutMs);
}

WaitResult LSilentTaskContext::WaitForPollSet(LPollSet& set, int timeoutMs)
{
    return set.Wait(timeoutMs) ? WaitResult::Ready : WaitResult::TimedOut;
}

LSubTaskContext::LSubTaskContext(LTaskContext& outer, double offset, double scale)
    : LForwardingTaskContext(outer), m_offset(offset), m_scale(scale)
{}

void LSubTaskContext::SetStatusText(std::string_view text, int line)
{
    LForwardingTaskContext::SetStatusText(text, line + 1);
}

void LSubTaskContext::SetProgress(double fraction)
{
    // With offset 0.2 and scale 0.4, a fraction of 0.5 is passed on as 0.4.
    LForwardingTaskContext::SetProgress(m_offset + fraction * m_scale);
}

} // namespace tolvane
