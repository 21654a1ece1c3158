/*
 * Keeps one window responsive while a long job runs on the main thread. Begin makes the window
 * modal and End reverses that; in between, IsCancelled and WaitForPollSet deliver pending events
 * and tell the job whether to stop. Handlers run inside these calls and may close the window or
 * call Stop, so the stop state is read again before a result is returned.
 */
#include "gui/core/modal_session.h"

#include "base/clock.h"
#include "gui/core/main_menu.h"
#include "gui/core/toolkit.h"
#include "gui/core/window.h"
#include "gui/widgets/native_window.h"
#include "platform/power.h"

#include <QSocketNotifier>

#include <list>

namespace tolvane {
namespace {

// Jobs ask IsCancelled() in their inner loops, far more often than a window needs attention.
constexpr int64_t kPumpIntervalMs = 5;

// Wakes the event loop when an entry of a poll set becomes ready.
class PollSetAlarm {
public:
    explicit PollSetAlarm(const LPollSet& set)
    {
        for (const pollfd& entry : set.Entries()) {
            if (entry.events & POLLIN)
                Watch(entry.fd, QSocketNotifier::Read);
            if (entry.events & POLLOUT)
                Watch(entry.fd, QSocketNotifier::Write);
        }
    }

    void Arm()
    {
        for (QSocketNotifier& notifier : m_notifiers)
            notifier.setEnabled(true);
    }

private:
    void Watch(int descriptor, QSocketNotifier::Type type)
    {
        // It rings once: a message box that is open meanwhile would otherwise spin on the ready descriptor.
        QSocketNotifier& notifier = m_notifiers.emplace_back(descriptor, type);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&notifier] { notifier.setEnabled(false); });
    }

    // A list never moves its elements, and the lambdas in Watch hold references to them.
    std::list<QSocketNotifier> m_notifiers;
};

} // namespace

void LModalSessionWait::Begin()
{
    // Clears an earlier Stop, even when the session has already begun.
    m_stopped = !m_window.IsWindow();
    if (m_stopped || m_begun)
        return;
    m_begun = true;
    m_session = WindowRef(m_window);
    m_madeModal = !m_window.IsModal();
    NativeWindow::Around(m_window.GetView())->SetModal(true);
    DisableMainMenu();
    m_inhibitor = std::make_shared<IdleSleepInhibitor>(m_window.GetTitle());
    // Comes last, since a handler that runs here may already call End.
    PumpPendingEvents();
}

void LModalSessionWait::End()
{
    m_stopped = true;
    if (!std::exchange(m_begun, false))
        return;
    // The window may be gone by now, so it is reached through the weak reference and not through
    // m_window.
    if (const LWindowBase* window = m_session.Get(); window && m_madeModal)
        NativeWindow::Around(window->GetView())->SetModal(false);
    EnableMainMenu();
    m_inhibitor.reset();
}

bool LModalSessionWait::IsCancelled()
{
    if (!IsStopped() && GetTimeMilliseconds() - m_lastPumpMs >= kPumpIntervalMs) {
        PumpPendingEvents();
        // Read after the pump, so that slow handlers do not use up the interval: a pump that ends
        // at 100 ms puts the next at 105 or later.
        m_lastPumpMs = GetTimeMilliseconds();
    }
    return IsStopped();
}

WaitResult LModalSessionWait::WaitForPollSet(LPollSet& set, int timeoutMs)
{
    if (IsCancelled())
        return WaitResult::Stopped;
    if (set.PollNow())
        return WaitResult::Ready;

    PollSetAlarm alarm(set);
    const auto isOver = [&] {
        // A notifier that rang has switched itself off, and without this it could not wake the
        // loop for the next check.
        alarm.Arm();
        return IsStopped() || set.PollNow();
    };
    if (!WaitForCondition(isOver, timeoutMs))
        return WaitResult::TimedOut;
    // A stop wins over a ready descriptor.
    return IsStopped() ? WaitResult::Stopped : WaitResult::Ready;
}

} // namespace tolvane
