#include "base/thread.h"

#include "base/descriptor.h"
#include "base/signal_stack.h"

#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr size_t kMaxSystemNameBytes = 15;

thread_local const LThread* currentThread = nullptr;

// Without privileges a thread that has been made nicer cannot go back, so only background work is.
void ApplyPriority(int systemId, int priority)
{
    const int processNiceness = getpriority(PRIO_PROCESS, id_t(getpid()));
    const int change = priority <= kLowThreadPriority ? 5 : priority >= kRealTimeThreadPriority ? -10 : 0;
    setpriority(PRIO_PROCESS, id_t(systemId), processNiceness + change);
}

} // namespace

bool LThread::Start(Work work, int priority)
{
    if (m_running)
        return true;
    const std::scoped_lock lock(m_mutex);
    if (m_running)
        return true;
    if (m_thread.joinable())
        m_thread.join();

    // A signal that found no descriptor when the thread was made may find one now.
    for (LSignalObject* signal : {&m_stop, &m_finished}) {
        if (!signal->IsValid())
            *signal = LSignalObject();
    }
    m_startError = !m_stop.IsValid() ? m_stop.GetError() : m_finished.GetError();
    if (m_startError != 0)
        return false;

    m_stop.Reset();
    m_finished.Reset();
    m_stopRequested = false;
    m_priority = priority;
    m_running = true;
    try {
        m_thread = std::thread([this, work = std::move(work)]() mutable { Run(work); });
    } catch (const std::system_error& error) {
        m_running = false;
        m_startError = error.code().value();
        return false;
    }
    return true;
}

std::string LThread::GetStartFailure() const
{
    if (m_startError == 0)
        return {};
    // What the system says of a stack that it cannot map under a limit of memory, as of a limit of threads.
    if (m_startError == EAGAIN)
        return "cannot start a thread: there is not enough memory for it, or too many threads run";
    return "cannot start a thread: " + SystemErrorText(m_startError);
}

void LThread::SetPriority(int priority)
{
    if (m_priority.exchange(priority) == priority)
        return;
    if (const int systemId = m_systemId)
        ApplyPriority(systemId, priority);
}

void LThread::RequestStop()
{
    m_stopRequested = true;
    m_stop.Set();
}

void LThread::Join()
{
    if (currentThread == this)
        return;
    const std::scoped_lock lock(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
}

void LThread::Stop()
{
    RequestStop();
    Join();
}

WaitResult LThread::WaitForPollSet(LPollSet& set, int timeoutMs)
{
    set.Add(m_stop);
    const bool ready = set.Wait(timeoutMs);
    set.RemoveLast();
    return IsCancelled() ? WaitResult::Stopped : ready ? WaitResult::Ready : WaitResult::TimedOut;
}

void LThread::Run(Work& work)
{
    const SignalStack signalStack;
    currentThread = this;
    pthread_setname_np(pthread_self(), m_name.substr(0, kMaxSystemNameBytes).c_str());
    m_systemId = gettid();
    ApplyPriority(m_systemId, m_priority);

    work(*this);
    work = nullptr; // what it holds is let go before the run counts as ended

    m_systemId = 0;
    m_running = false;
    m_finished.Set();
}

bool LDetachedThreads::Start(std::string name, LThread::Work work, int priority)
{
    const std::scoped_lock lock(m_mutex);
    m_threads.remove_if([](const LThread& thread) { return !thread.IsRunning(); });
    if (m_threads.emplace_back(std::move(name)).Start(std::move(work), priority))
        return true;
    m_threads.pop_back();
    return false;
}

bool LDetachedThreads::WaitUntilFewerThan(LTaskContext& task, size_t count)
{
    for (;;) {
        LPollSet ends;
        {
            const std::scoped_lock lock(m_mutex);
            m_threads.remove_if([](const LThread& thread) { return !thread.IsRunning(); });
            if (m_threads.size() < count)
                return true;
            // A thread's signal is set after it stops counting as running, so none is missed.
            for (const LThread& thread : m_threads)
                ends.Add(thread.FinishedSignal());
        }
        if (task.WaitForPollSet(ends, kWaitForever) == WaitResult::Stopped)
            return false;
    }
}

void LDetachedThreads::RequestStop()
{
    const std::scoped_lock lock(m_mutex);
    for (LThread& thread : m_threads)
        thread.RequestStop();
}

void LDetachedThreads::Stop()
{
    RequestStop();
    std::list<LThread> ending; // joined after the lock is released
    const std::scoped_lock lock(m_mutex);
    ending.swap(m_threads);
}

bool IsMainThread()
{
    return gettid() == getpid();
}

int GetThreadPriority()
{
    return currentThread ? currentThread->GetPriority() : kNormalThreadPriority;
}

} // namespace tolvane
