#include "gui/widgets/qt_main_loop.h"

#include "base/main_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimerEvent>

#include <mutex>
#include <optional>

namespace tolvane {
namespace {

// What other threads ask of the Qt loop is kept here, under a lock of our own, and a bare event only says that
// something is waiting: nothing built on one thread is then read on the other through Qt's queue alone.
class Dispatcher : public QObject {
public:
    using QObject::QObject;

    // Any thread.
    void Wake(int delayMs)
    {
        {
            const std::scoped_lock lock(m_mutex);
            if (delayMs > 0) {
                const QDeadlineTimer due(delayMs, Qt::PreciseTimer);
                if (!m_requestedDue || due < *m_requestedDue)
                    m_requestedDue = due;
            } else {
                m_runRequested = true;
            }
            if (std::exchange(m_eventPending, true))
                return;
        }
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

protected:
    void customEvent(QEvent*) override
    {
        std::optional<QDeadlineTimer> due;
        bool run = false;
        {
            const std::scoped_lock lock(m_mutex);
            m_eventPending = false;
            due = std::exchange(m_requestedDue, std::nullopt);
            run = std::exchange(m_runRequested, false);
        }
        if (due)
            Arm(*due);
        if (run)
            DispatchMainLoop();
    }

    void timerEvent(QTimerEvent*) override
    {
        // Qt holds a timer back while its handler runs, so a loop that starts in here needs a fresh one.
        killTimer(std::exchange(m_timer, 0));
        DispatchMainLoop();
    }

private:
    void Arm(QDeadlineTimer due)
    {
        if (m_timer && m_due <= due)
            return;
        if (m_timer)
            killTimer(m_timer);
        m_due = due;
        m_timer = startTimer(std::max<qint64>(due.remainingTime(), 0), Qt::PreciseTimer);
    }

    std::mutex m_mutex;
    bool m_eventPending = false;
    bool m_runRequested = false;
    std::optional<QDeadlineTimer> m_requestedDue;

    // Main thread only.
    int m_timer = 0;
    QDeadlineTimer m_due;
};

} // namespace

void InstallQtMainLoop()
{
    auto* dispatcher = new Dispatcher(QCoreApplication::instance());
    SetMainLoopWaker([dispatcher](int delayMs) { dispatcher->Wake(delayMs); });
    dispatcher->Wake(0); // for what was posted before
}

void RemoveQtMainLoop()
{
    SetMainLoopWaker({});
}

} // namespace tolvane
