// A task context for work on the main thread: every check and every wait keeps a window alive.
#pragma once

#include "base/task_context.h"
#include "gui/core/window_base.h"

namespace tolvane {

class LWindow;

// Commands and timers are delivered inside IsCancelled() and the waits, so their handlers run in the middle of a job.
class LModalSessionWait : public LTaskContext {
public:
    explicit LModalSessionWait(LWindow& window) : m_window(window) {}
    ~LModalSessionWait() override { End(); }

    // From Begin to End, only this window takes input, the main menu is off and the computer stays awake.
    // End undoes only what this waiter's Begin did.
    void Begin();
    void End();

    // Makes the task cancelled, until the next Begin.
    void Stop() { m_stopped = true; }

    bool IsCancelled() override;
    WaitResult WaitForPollSet(LPollSet& set, int timeoutMs) override;

private:
    bool IsStopped() const { return m_stopped || (m_begun && !m_session.GetIfOpen()); }

    LWindow& m_window;
    WindowRef m_session;
    std::shared_ptr<void> m_inhibitor;
    int64_t m_lastPumpMs = 0;
    bool m_begun = false;
    bool m_madeModal = false;
    bool m_stopped = false;
};

} // namespace tolvane
