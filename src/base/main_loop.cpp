/*
 * Keeps one process-wide queue of posted calls and one map of timers ordered by due time, both
 * behind a single mutex. Adding work asks the installed waker for a turn; the turn takes due work
 * out of the containers and runs it with the mutex released, so a call may post, start or cancel
 * timers, or dispatch again. Without a window system, RunMainLoopUntil alternates such turns with
 * a sleep that a post cuts short.
 */
#include "base/main_loop.h"

#include "base/clock.h"
#include "base/rational.h"
#include "base/signal_object.h"

#include <deque>
#include <map>
#include <mutex>

namespace tolvane {
namespace {

using Call = std::function<void()>;

class MainLoop {
public:
    static MainLoop& Get()
    {
        static MainLoop loop;
        return loop;
    }

    void Post(Call call)
    {
        const std::scoped_lock lock(m_mutex);
        m_posted.push_back(std::move(call));
        // A queue that already held a call has had its turn asked for, so only the step from empty
        // to one wakes anything.
        if (m_posted.size() == 1) {
            m_postedSignal.Set();
            RequestTurn();
        }
    }

    MainLoopTimerId StartTimer(int delayMs, Call call)
    {
        const std::scoped_lock lock(m_mutex);
        m_timers.emplace(GetTimeMicroseconds() + int64_t{delayMs} * 1000, Timer{++m_lastTimerId, std::move(call)});
        RequestTurn();
        return m_lastTimerId;
    }

    void CancelTimer(MainLoopTimerId id)
    {
        Timers::node_type cancelled; // what its call holds is released outside the lock
        const std::scoped_lock lock(m_mutex);
        const auto timer = std::ranges::find_if(m_timers, [&](const auto& entry) { return entry.second.id == id; });
        if (timer != m_timers.end())
            cancelled = m_timers.extract(timer);
    }

    void SetWaker(std::function<void(int)> wake)
    {
        const std::scoped_lock lock(m_mutex);
        m_wake = std::move(wake);
        RequestTurn();
    }

    // Leaves for the next turn what the calls themselves add, so that they cannot starve the window system.
    void Dispatch()
    {
        std::unique_lock lock(m_mutex);
        const int64_t now = GetTimeMicroseconds();
        const MainLoopTimerId lastTimerId = m_lastTimerId;

        // Asked for now, because any of the calls may run a modal loop, which then has to see the rest.
        RequestTurn();

        // With three calls waiting, a fourth that one of them posts stays for the next turn. The
        // queue may also run empty early, when a call dispatches in a nested loop.
        for (size_t count = m_posted.size(); count > 0 && !m_posted.empty(); --count) {
            Call call = std::move(m_posted.front());
            m_posted.pop_front();
            RunUnlocked(lock, call);
        }
        // A timer started by a call above could still fall due in the very microsecond of `now`;
        // its id, above lastTimerId, holds it back.
        while (!m_timers.empty() && m_timers.begin()->first <= now && m_timers.begin()->second.id <= lastTimerId) {
            Call call = std::move(m_timers.begin()->second.call);
            m_timers.erase(m_timers.begin());
            RunUnlocked(lock, call);
        }
        RequestTurn();
    }

    void Sleep(int maxMs)
    {
        std::unique_lock lock(m_mutex);
        // Post sets the signal under the same mutex: a call queued before this reset makes the
        // delay 0, and one queued after it ends the wait.
        m_postedSignal.Reset();
        const int delayMs = std::min(DelayOfNextTurn().value_or(maxMs), maxMs);
        lock.unlock();
        m_postedSignal.Wait(delayMs);
    }

private:
    struct Timer {
        MainLoopTimerId id;
        Call call;
    };
    using Timers = std::multimap<int64_t, Timer>; // by the time when they are due

    static void RunUnlocked(std::unique_lock<std::mutex>& lock, Call& call)
    {
        lock.unlock();
        // The function moves into a temporary that dies before the mutex is taken again, so
        // destructors of what it captured may post or cancel too.
        std::exchange(call, nullptr)();
        lock.lock();
    }

    std::optional<int> DelayOfNextTurn() const
    {
        if (!m_posted.empty())
            return 0;
        if (m_timers.empty())
            return std::nullopt;
        // Rounded up, since a timer due in 1500 microseconds is not yet due after 1 ms: the answer
        // is 2. An overdue one gives 0.
        return int(DivideRoundingUp(std::max<int64_t>(m_timers.begin()->first - GetTimeMicroseconds(), 0), 1000));
    }

    void RequestTurn() const
    {
        // The waker runs with the mutex held, so one that posted a call would deadlock.
        if (const std::optional<int> delayMs = DelayOfNextTurn(); delayMs && m_wake)
            m_wake(*delayMs);
    }

    std::mutex m_mutex;
    std::deque<Call> m_posted;
    LSignalObject m_postedSignal;
    Timers m_timers;
    MainLoopTimerId m_lastTimerId = 0;
    std::function<void(int)> m_wake;
};

} // namespace

void PostToMainThread(std::function<void()> call)
{
    MainLoop::Get().Post(std::move(call));
}

MainLoopTimerId StartMainLoopTimer(int delayMs, std::function<void()> call)
{
    return MainLoop::Get().StartTimer(delayMs, std::move(call));
}

void CancelMainLoopTimer(MainLoopTimerId id)
{
    MainLoop::Get().CancelTimer(id);
}

void SetMainLoopWaker(std::function<void(int)> wake)
{
    MainLoop::Get().SetWaker(std::move(wake));
}

void DispatchMainLoop()
{
    MainLoop::Get().Dispatch();
}

bool RunMainLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    // The condition may also come true through no call of ours.
    constexpr int kRecheckMs = 5;
    const Deadline deadline(timeoutMs);
    // done() is asked before the clock, so a condition met by the last dispatch counts even when
    // the time is up.
    for (DispatchMainLoop(); !done(); DispatchMainLoop()) {
        if (deadline.HasPassed())
            return false;
        MainLoop::Get().Sleep(deadline.RemainingMs(kRecheckMs));
    }
    return true;
}

} // namespace tolvane
