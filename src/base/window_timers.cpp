/*
 * Keeps one pending main-loop timer for each id, until it fires or is killed.
 */
#include "base/window_timers.h"

namespace tolvane {

void LWindowTimers::SetTimer(int id, int delayMs)
{
    KillTimer(id);
    m_armed[id] = StartMainLoopTimer(delayMs, [this, id, onTimer = m_onTimer] {
        // Erased before the call, so that the handler's own SetTimer() for this id is not lost.
        m_armed.erase(id);
        // The captured copy is called because the handler may destroy this object and m_onTimer
        // with it.
        onTimer(id);
    });
}

void LWindowTimers::KillTimer(int id)
{
    if (const auto timer = m_armed.extract(id))
        CancelMainLoopTimer(timer.mapped());
}

void LWindowTimers::KillAll()
{
    while (!m_armed.empty())
        KillTimer(m_armed.begin()->first);
}

} // namespace tolvane
