#include "burn/device/drive_thread.h"

#include "base/format.h"
#include "base/memory_shortage.h"
#include "base/thread.h"
#include "burn/device/drive_connection.h"

#include <mutex>
#include <optional>

namespace tolvane {
namespace {

constexpr int kRelayIntervalMs = 20;

// The work's task context: it waits and cancels as its thread does, and keeps its reports until they are fetched.
class RelayContext final : public LForwardingTaskContext {
public:
    using LForwardingTaskContext::LForwardingTaskContext;

    void ReportError(std::string_view text) override
    {
        Post([text = std::string(text)](LTaskContext& task) { task.ReportError(text); });
    }

    void SetStatusText(std::string_view text, int line) override
    {
        if (line == 0 && !text.empty()) {
            const std::scoped_lock lock(m_mutex);
            m_step = text;
        }
        Post([text = std::string(text), line](LTaskContext& task) { task.SetStatusText(text, line); });
    }

    void SetProgress(double fraction) override
    {
        const std::scoped_lock lock(m_mutex);
        m_progress = fraction;
        m_lastProgress = fraction;
    }

    // Where the work was when its drive went away: the step that the status line named, and how far the job had
    // come.
    std::string DescribeStep()
    {
        const std::scoped_lock lock(m_mutex);
        if (m_step.empty())
            return {};
        const std::string step = FormatString("it went away during \"%s\"", m_step);
        return m_lastProgress ? FormatString("%s, at %d %%", step, int(*m_lastProgress * 100)) : step;
    }

    void StartIndeterminateProgress() override { Post(&LTaskContext::StartIndeterminateProgress); }
    void StopIndeterminateProgress() override { Post(&LTaskContext::StopIndeterminateProgress); }

    void Deliver(LTaskContext& task)
    {
        std::unique_lock lock(m_mutex);
        const std::vector<Report> reports = std::exchange(m_reports, {});
        const std::optional<double> progress = std::exchange(m_progress, std::nullopt);
        lock.unlock();
        for (const Report& report : reports)
            report(task);
        if (progress)
            task.SetProgress(*progress);
    }

private:
    using Report = std::function<void(LTaskContext&)>;

    void Post(Report report)
    {
        const std::scoped_lock lock(m_mutex);
        m_reports.push_back(std::move(report));
    }

    std::mutex m_mutex;
    std::vector<Report> m_reports;
    std::optional<double> m_progress; // until it is delivered
    std::optional<double> m_lastProgress;
    std::string m_step;
};

// The drive's own words on what has become of its disc come after the step. So do those of a disc that was taken out
// after it was written to.
void NameStepOfVanishing(BurnErrorCode& outcome, std::string_view step)
{
    const bool discLeft = outcome.Is(BurnError::NoDisc) && outcome.first.message == kDiscLeftMidwayText;
    if (!(outcome.Is(BurnError::DriveGone) || discLeft) || step.empty())
        return;
    const std::string said = outcome.first.message;
    const BurnErrorCodeData first = outcome.first;
    outcome.Set(first.code, said.empty() ? std::string(step) : FormatString("%s; %s", step, said));
    outcome.first.senseKey = first.senseKey;
    outcome.first.asc = first.asc;
    outcome.first.ascq = first.ascq;
}

struct RunningWork {
    LThread* thread;
    const BurnErrorCode* outcome;
};

std::mutex g_runningMutex;
std::vector<RunningWork> g_running;

class RunningEntry {
public:
    RunningEntry(LThread& thread, const BurnErrorCode& outcome) : m_thread(thread)
    {
        const std::scoped_lock lock(g_runningMutex);
        g_running.push_back({&thread, &outcome});
    }
    RunningEntry(const RunningEntry&) = delete;
    RunningEntry& operator=(const RunningEntry&) = delete;
    ~RunningEntry()
    {
        const std::scoped_lock lock(g_runningMutex);
        std::erase_if(g_running, [this](const RunningWork& work) { return work.thread == &m_thread; });
    }

private:
    LThread& m_thread;
};

} // namespace

std::vector<BurnErrorCode> StopDriveWorkNow()
{
    const std::scoped_lock lock(g_runningMutex);
    for (const RunningWork& work : g_running)
        work.thread->RequestStop();
    std::vector<BurnErrorCode> outcomes;
    for (const RunningWork& work : g_running) {
        work.thread->FinishedSignal().Wait();
        outcomes.push_back(*work.outcome);
    }
    return outcomes;
}

BurnErrorCode RunOnDriveThread(LTaskContext& task, const std::function<BurnErrorCode(LTaskContext&)>& work)
{
    if (task.IsCancelled())
        return BurnError::Cancelled;

    BurnErrorCode outcome;
    LThread thread("DRIVE");
    RelayContext relay(thread);
    // Such as the sound of a long list of tracks, which may outgrow memory: the work fails for that.
    const auto run = [&](LThread&) {
        if (!RunsWithinMemory([&] { outcome = work(relay); }))
            outcome = {BurnError::OutOfResources, "there is not enough memory for the work of the drive"};
    };
    if (!thread.Start(run))
        return {BurnError::OutOfResources, thread.GetStartFailure()};
    const RunningEntry running(thread, outcome);
    while (task.WaitForSignal(thread.FinishedSignal(), kRelayIntervalMs) == WaitResult::TimedOut)
        relay.Deliver(task);
    // After a cancel the drive may take a while to stop, and the task's own waits return at once.
    thread.RequestStop();
    while (!thread.FinishedSignal().Wait(kRelayIntervalMs)) {
        relay.Deliver(task);
        task.IsCancelled(); // lets a progress window handle its events
    }
    thread.Join();
    relay.Deliver(task);
    NameStepOfVanishing(outcome, relay.DescribeStep());
    return outcome;
}

} // namespace tolvane
