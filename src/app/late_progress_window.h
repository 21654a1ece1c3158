// A progress window that opens only once its work has lasted a moment, so that quick work does not flash one.
// Until then no events are handled, which keeps the user's input from reaching the windows in the meantime.
#pragma once

#include "base/clock.h"
#include "gui/core/progress_window.h"

#include <array>

namespace tolvane {

class LateProgressWindow final : public LTaskContext {
public:
    LateProgressWindow(std::string_view title, LWindow* parent) : m_window(title), m_parent(parent) {}

    bool IsCancelled() override { return OpenIfDue() && m_window.IsCancelled(); }
    WaitResult WaitForPollSet(LPollSet& set, int timeoutMs) override;
    void ReportError(std::string_view text) override;
    void SetStatusText(std::string_view text, int line = 0) override;
    void SetProgress(double fraction) override;
    void StartIndeterminateProgress() override { SetIndeterminate(true); }
    void StopIndeterminateProgress() override { SetIndeterminate(false); }

private:
    static constexpr int kDelayMs = 200;

    // Whether the window is open afterwards.
    bool OpenIfDue();
    void SetIndeterminate(bool indeterminate);

    LProgressWindow m_window;
    LWindow* m_parent;
    Deadline m_due{kDelayMs};
    bool m_open = false;
    std::array<std::string, 2> m_status;
    double m_fraction = 0;
    bool m_indeterminate = false;
};

} // namespace tolvane
