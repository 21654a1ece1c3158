// What every long operation is given: a way to learn of a cancel, to wait, and to report status, progress and errors.
#pragma once

#include "base/format.h"
#include "base/signal_object.h"

#include <atomic>
#include <string_view>

namespace tolvane {

enum class TaskResult { Done = 0, Cancelled = 1, Failed = 2 };
enum class WaitResult { Ready = 0, Stopped = 1, TimedOut = 2 };

class LTaskContext {
public:
    LTaskContext() = default;
    LTaskContext(const LTaskContext&) = delete;
    LTaskContext& operator=(const LTaskContext&) = delete;
    virtual ~LTaskContext() = default;

    // Not const: a progress window handles its events here.
    virtual bool IsCancelled() = 0;

    // Waits until an entry of the set (which may be empty) is ready, the task is cancelled or the time is up.
    // All other waits come through here. This version looks at IsCancelled() a few times a second.
    virtual WaitResult WaitForPollSet(LPollSet& set, int timeoutMs);

    virtual void ReportError(std::string_view /*text*/) {}
    virtual void SetStatusText(std::string_view /*text*/, int /*line*/ = 0) {}
    virtual void SetProgress(double /*fraction*/) {}
    virtual void StartIndeterminateProgress() {}
    virtual void StopIndeterminateProgress() {}

    // A pause that a cancel ends early: true when it did.
    bool WaitForStop(int timeoutMs = kWaitForever);

    WaitResult WaitForSignal(const LSignalObject& signal, int timeoutMs = kWaitForever);
    WaitResult WaitForDescriptor(int descriptor, short events, int timeoutMs = kWaitForever);

    // Reports the error and gives Failed, so that a worker can end with `return task.ErrorF(...)`.
    template <typename... Args>
    TaskResult ErrorF(std::string_view format, const Args&... arguments)
    {
        ReportError(FormatString(format, arguments...));
        return TaskResult::Failed;
    }
};

// Never cancels and shows nothing.
class LSilentTaskContext : public LTaskContext {
public:
    bool IsCancelled() override { return false; }
    WaitResult WaitForPollSet(LPollSet& set, int timeoutMs) override;
};

// Passes everything on. Derive from it to change a part.
class LForwardingTaskContext : public LTaskContext {
public:
    explicit LForwardingTaskContext(LTaskContext& inner) : m_inner(inner) {}

    bool IsCancelled() override { return m_inner.IsCancelled(); }
    WaitResult WaitForPollSet(LPollSet& set, int timeoutMs) override { return m_inner.WaitForPollSet(set, timeoutMs); }
    void ReportError(std::string_view text) override { m_inner.ReportError(text); }
    void SetStatusText(std::string_view text, int line = 0) override { m_inner.SetStatusText(text, line); }
    void SetProgress(double fraction) override { m_inner.SetProgress(fraction); }
    void StartIndeterminateProgress() override { m_inner.StartIndeterminateProgress(); }
    void StopIndeterminateProgress() override { m_inner.StopIndeterminateProgress(); }

private:
    LTaskContext& m_inner;
};

// Keeps the progress of work on another thread where the thread that shows it reads it; the rest goes to `inner`.
class LProgressRecordingContext final : public LForwardingTaskContext {
public:
    LProgressRecordingContext(LTaskContext& inner, std::atomic<double>& progress)
        : LForwardingTaskContext(inner), m_progress(progress)
    {}

    void SetProgress(double fraction) override { m_progress = fraction; }

private:
    std::atomic<double>& m_progress;
};

// One step of a larger task: its progress fills `scale` of the bar from `offset` on, and its status goes a line lower.
class LSubTaskContext : public LForwardingTaskContext {
public:
    LSubTaskContext(LTaskContext& outer, double offset, double scale);

    void SetStatusText(std::string_view text, int line = 0) override;
    void SetProgress(double fraction) override;
    void StartIndeterminateProgress() override {}
    void StopIndeterminateProgress() override {}

private:
    double m_offset;
    double m_scale;
};

} // namespace tolvane
