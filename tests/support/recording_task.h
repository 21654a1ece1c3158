// A task context that keeps what it is told, and cancels when the test wants it to.
#pragma once

#include "base/task_context.h"
#include "base/text.h"

#include <functional>

namespace tolvane::test {

class RecordingTask : public LTaskContext {
public:
    bool IsCancelled() override { return cancelled = cancelled || (cancelWhen && cancelWhen()); }
    void ReportError(std::string_view text) override { errors.emplace_back(text); }
    void SetStatusText(std::string_view text, int /*line*/ = 0) override { statuses.emplace_back(text); }
    void SetProgress(double fraction) override { progress = fraction; }

    void CancelAtProgress(double fraction)
    {
        cancelWhen = [this, fraction] { return progress >= fraction; };
    }

    std::function<bool()> cancelWhen;
    bool cancelled = false;
    double progress = 0;
    LStringList errors;
    LStringList statuses;
};

} // namespace tolvane::test
