#include "gui/cocoa/qt_main_loop.h"

#include "base/main_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimerEvent>

#include <atomic>

namespace tolvane {
namespace {

class Dispatcher : public QObject {
public:
    using QObject::QObject;

    // Any thread.
    void Wake(int delayMs)
    {
        if (delayMs > 0)
            QMetaObject::invokeMethod(
                this, [this, delayMs] { Arm(delayMs); }, Qt::QueuedConnection);
        else if (!m_queued.exchange(true))
            QMetaObject::invokeMethod(
                this, [this] { RunQueued(); }, Qt::QueuedConnection);
    }

protected:
    void timerEvent(QTimerEvent*) override
    {
        // Qt holds a timer back while its handler runs, so a loop that starts in here needs a fresh one.
        killTimer(std::exchange(m_timer, 0));
        DispatchMainLoop();
    }

private:
    void RunQueued()
    {
        m_queued = false;
        DispatchMainLoop();
    }

    void Arm(int delayMs)
    {
        const QDeadlineTimer due(delayMs, Qt::PreciseTimer);
        if (m_timer && m_due <= due)
            return;
        if (m_timer)
            killTimer(m_timer);
        m_due = due;
        m_timer = startTimer(delayMs, Qt::PreciseTimer);
    }

    std::atomic<bool> m_queued = false;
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
