#include "gui/core/toolkit.h"

#include "base/text.h"
#include "gui/widgets/application.h"
#include "gui/widgets/qt_main_loop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLibraryInfo>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <optional>

namespace tolvane {
namespace {

std::function<void(std::string_view)> g_helpTopicOpener;

// Qt remarks on a missing XDG_RUNTIME_DIR, which is normal for a script. Standard error is for what went wrong.
void PrintQtMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (!text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        std::fprintf(stderr, "%s\n", EscapeControlCharacters(text.toStdString()).c_str());
}

// The display libraries are asked directly, as the platform plugin would ask them: a variable may name a display that
// has gone (a closed ssh tunnel, a crontab's DISPLAY), and the plugin then aborts the process.
template <typename Function>
Function FindFunction(void* library, const char* name)
{
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

bool CanReachX11()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    const auto connect = FindFunction<void* (*)(const char*, int*)>(library, "xcb_connect");
    const auto hasError = FindFunction<int (*)(void*)>(library, "xcb_connection_has_error");
    const auto disconnect = FindFunction<void (*)(void*)>(library, "xcb_disconnect");
    if (!connect || !hasError || !disconnect)
        return false;
    void* connection = connect(nullptr, nullptr); // never null: a failed one carries its error
    const bool reached = hasError(connection) == 0;
    disconnect(connection);
    return reached;
}

bool CanReachWayland()
{
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms"));
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || plugins.entryList({"libqwayland*"}).isEmpty())
        return false;
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    const auto connect = FindFunction<void* (*)(const char*)>(library, "wl_display_connect");
    const auto disconnect = FindFunction<void (*)(void*)>(library, "wl_display_disconnect");
    if (!connect || !disconnect)
        return false;
    void* connection = connect(nullptr);
    if (connection)
        disconnect(connection);
    return connection != nullptr;
}

bool CanReach(const QString& platform)
{
    if (platform.startsWith(QLatin1String("xcb")))
        return CanReachX11();
    if (platform.startsWith(QLatin1String("wayland")))
        return CanReachWayland();
    return true; // offscreen, a framebuffer, VNC: what was asked for is there
}

// The platform to give the toolkit, empty for the one that QT_QPA_PLATFORM names. Nothing when no display is reachable.
std::optional<QString> ChoosePlatform()
{
    if (const QString named = qEnvironmentVariable("QT_QPA_PLATFORM"); !named.isEmpty()) {
        const QStringList platforms = named.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        return std::ranges::any_of(platforms, CanReach) ? std::optional(QString()) : std::nullopt;
    }
    QStringList platforms{QStringLiteral("xcb"), QStringLiteral("wayland")};
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        platforms.swapItemsAt(0, 1);
    const auto reachable = std::ranges::find_if(platforms, CanReach);
    return reachable == platforms.end() ? std::nullopt : std::optional(*reachable);
}

const std::optional<QString>& GetPlatform()
{
    static const std::optional<QString> platform = ChoosePlatform();
    return platform;
}

bool g_withoutDisplay = false;

} // namespace

bool HasDisplay()
{
    return GetPlatform().has_value();
}

bool IsWithoutDisplay()
{
    return g_withoutDisplay;
}

void StartToolkit(bool headless)
{
    if (QCoreApplication::instance())
        return;

    // Qt keeps these for as long as it runs. It never sees the real command line, whose options are ours alone.
    static char program[] = "tolvane", option[] = "-platform", offscreen[] = "offscreen";
    static QByteArray chosen;
    static char* arguments[4];
    static int count;
    g_withoutDisplay = !headless && !HasDisplay();
    if (headless || g_withoutDisplay) {
        std::ranges::copy(std::initializer_list<char*>{program, option, offscreen, nullptr}, arguments);
        count = 3;
    } else {
        chosen = GetPlatform()->toUtf8();
        std::ranges::copy(std::initializer_list<char*>{program, option, chosen.data(), nullptr}, arguments);
        count = chosen.isEmpty() ? 1 : 3;
    }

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
