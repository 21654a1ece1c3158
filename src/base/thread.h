// Threads that can be asked to stop.
#pragma once

#include "base/task_context.h"

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace tolvane {

using LLockObject = std::recursive_mutex;

constexpr int kLowThreadPriority = 4;
constexpr int kNormalThreadPriority = 31;
constexpr int kRealTimeThreadPriority = 91;

// A thread is the task context of its own work: IsCancelled() and the waits see RequestStop().
//
// It takes its work as a function instead of being derived from, so that it cannot outlive what it works on:
// declare it after the members that the work uses, and it is stopped and joined before they go.
class LThread final : public LTaskContext {
public:
    using Work = std::function<void(LThread&)>;

    // The name shows in debuggers and crash logs.
    explicit LThread(std::string name) : m_name(std::move(name)) {}
    ~LThread() override { Stop(); }

    // Does nothing while an earlier run is still going. False when the system has no thread to give, or no
    // descriptor for the thread's signals: nothing then runs, and GetStartFailure() tells why.
    bool Start(Work work, int priority = kNormalThreadPriority);

    // "cannot start a thread: Too many open files"; empty when the last Start() succeeded.
    std::string GetStartFailure() const;

    // The system grants a higher priority than normal only to some users; a refusal is not an error.
    void SetPriority(int priority);
    int GetPriority() const { return m_priority; }

    void RequestStop();
    void Join();

    // RequestStop(), then Join().
    void Stop();

    bool IsRunning() const { return m_running; }

    // Set when a run has ended. To keep a window live meanwhile, wait for this through its task context.
    const LSignalObject& FinishedSignal() const { return m_finished; }

    bool IsCancelled() override { return m_stopRequested; }
    WaitResult WaitForPollSet(LPollSet& set, int timeoutMs) override;

private:
    void Run(Work& work);

    std::string m_name;
    LSignalObject m_stop;
    LSignalObject m_finished;
    std::atomic<bool> m_stopRequested = false;
    std::atomic<bool> m_running = false;
    std::atomic<int> m_priority = kNormalThreadPriority;
    std::atomic<int> m_systemId = 0;
    int m_startError = 0; // an errno value
    std::mutex m_mutex;   // over starting and joining
    std::thread m_thread;
};

// Owns threads that nobody waits for one by one, such as one for each connection.
class LDetachedThreads {
public:
    ~LDetachedThreads() { Stop(); }

    // False, with nothing started, as for LThread::Start().
    bool Start(std::string name, LThread::Work work, int priority = kNormalThreadPriority);
    void RequestStop();

    // Returns once fewer than `count` run, having let go of those that ended; false when the task stopped first.
    // Only the thread that starts them calls it, and Stop() waits until it has returned.
    bool WaitUntilFewerThan(LTaskContext& task, size_t count);

    // Returns when all have ended.
    void Stop();

private:
    std::mutex m_mutex;
    std::list<LThread> m_threads;
};

bool IsMainThread();

// Of the calling thread.
int GetThreadPriority();

} // namespace tolvane
