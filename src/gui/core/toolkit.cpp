#include "gui/core/toolkit.h"

#include "gui/widgets/application.h"
#include "gui/widgets/qt_main_loop.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace tolvane {
namespace {

std::function<void(std::string_view)> g_helpTopicOpener;

// Qt remarks on a missing XDG_RUNTIME_DIR, which is normal for a script. Standard error is for what went wrong.
void PrintQtMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (!text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

} // namespace

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void StartToolkit(bool headless)
{
    if (QCoreApplication::instance())
        return;

    // Qt keeps these for as long as it runs. It never sees the real command line, whose options are ours alone.
    static char program[] = "tolvane", option[] = "-platform", offscreen[] = "offscreen";
    static char* arguments[4];
    static int count;
    std::ranges::copy(std::initializer_list<char*>{program, option, offscreen, nullptr}, arguments);
    count = headless || !HasDisplay() ? 3 : 1;

    qInstallMessageHandler(PrintQtMessage);
    new Application(count, arguments); // Qt's singleton, until StopToolkit()
    InstallQtMainLoop();
}

void StopToolkit()
{
    if (!QCoreApplication::instance())
        return;
    RemoveQtMainLoop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete QCoreApplication::instance();
}

void PumpPendingEvents()
{
    QCoreApplication::processEvents();
}

bool WaitForCondition(const std::function<bool()>& condition, int64_t timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? -1 : timeoutMs, Qt::PreciseTimer);
    QTimer alarm;
    alarm.setSingleShot(true);
    alarm.setTimerType(Qt::PreciseTimer);

    for (bool first = true; !condition(); first = false) {
        if (!first && deadline.hasExpired())
            return false;
        if (!deadline.isForever())
            alarm.start(static_cast<int>(std::min<qint64>(deadline.remainingTime(), INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void SetHelpTopicOpener(std::function<void(std::string_view)> opener)
{
    g_helpTopicOpener = std::move(opener);
}

void ShowHelpTopic(std::string_view topic)
{
    if (g_helpTopicOpener)
        g_helpTopicOpener(topic);
}

} // namespace tolvane
