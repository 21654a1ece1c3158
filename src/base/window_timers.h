// One-shot timers of a window or a control, told apart by an id. For the main thread only.
#pragma once

#include "base/main_loop.h"

#include <map>

namespace tolvane {

class LWindowTimers {
public:
    // The handler may arm the timer again, and may destroy this object.
    explicit LWindowTimers(std::function<void(int id)> onTimer) : m_onTimer(std::move(onTimer)) {}
    LWindowTimers(const LWindowTimers&) = delete;
    LWindowTimers& operator=(const LWindowTimers&) = delete;
    ~LWindowTimers() { KillAll(); }

    // A timer that is already armed starts anew.
    void SetTimer(int id, int delayMs);
    void KillTimer(int id);
    void KillAll();
    bool IsArmed(int id) const { return m_armed.contains(id); }

private:
    std::function<void(int)> m_onTimer;
    std::map<int, MainLoopTimerId> m_armed;
};

} // namespace tolvane
