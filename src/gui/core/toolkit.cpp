#include "gui/core/toolkit.h"

#include "base/descriptor.h"
#include "base/format.h"
#include "base/main_loop.h"
#include "base/product.h"
#include "base/text.h"
#include "gui/widgets/application.h"
#include "gui/widgets/qt_main_loop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tolvane {
namespace {

std::function<void(std::string_view)> g_helpTopicOpener;
std::function<void()> g_displayLostHandler;
bool g_displayLost = false;

// What the platform plugins say before they end the process, for a server or a compositor that has gone.
bool SaysDisplayIsLost(const QString& text)
{
    return text.startsWith(QLatin1String("The X11 connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection broke"));
}

// Those warnings are in the default category, which logging rules may silence; they reach the handler all the same,
// and it prints them only where the rules want them.
QLoggingCategory::CategoryFilter g_previousCategoryFilter = nullptr;
bool g_defaultWarningsWanted = true;

void KeepDefaultWarnings(QLoggingCategory* category)
{
    if (g_previousCategoryFilter)
        g_previousCategoryFilter(category);
    if (std::string_view(category->categoryName()) == "default") {
        g_defaultWarningsWanted = category->isWarningEnabled();
        category->setEnabled(QtWarningMsg, true);
    }
}

void PrintText(const QString& text)
{
    std::fputs(FormatString("%s: %s\n", kProductId, EscapeName(text.toStdString())).c_str(), stderr);
}

// What the toolkit says while it starts, which is what its platform plugins say. Where none of them could connect and
// the toolkit draws off screen, the run says so in its own words, or has no need of a display: it is then dropped.
std::optional<QStringList> g_startMessages;

// Qt remarks on a missing XDG_RUNTIME_DIR, which is normal for a script. Standard error is for what went wrong. The
// messages of its image decoders (libpng, libjpeg) hold what a file says of itself, so they are escaped and cut as a
// name is, and marked as ours like every other line.
void PrintQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (SaysDisplayIsLost(text) && g_displayLostHandler && !std::exchange(g_displayLost, true))
        g_displayLostHandler();
    const bool silenced = type == QtWarningMsg && !g_defaultWarningsWanted &&
                          (!context.category || std::string_view(context.category) == "default");
    if (silenced || text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_startMessages && type != QtFatalMsg)
        return g_startMessages->append(text);
    if (g_startMessages) // the process ends: what led to it comes first
        std::ranges::for_each(*std::exchange(g_startMessages, std::nullopt), PrintText);
    PrintText(text);
}

// Qt aborts the process when the platform plugin that it was given finds nothing to show windows on. So what a
// platform needs is checked first, as far as that can be done without opening a window: a display library is asked
// whether its display answers (a variable may name one that has gone: a closed ssh tunnel, a crontab's DISPLAY), a
// device whether it opens.
template <typename Function>
Function FindFunction(void* library, const char* name)
{
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

std::string g_silentDisplay;

// A display that takes the connection and then says nothing (a stopped server, a tunnel whose far end is gone) would
// hold the caller for ever, so the question is asked on a thread of its own, and is given up after a while: that
// thread is left to its wait, which ends with the process. Without a thread to spare, it is asked here.
bool AnswersInTime(std::string_view display, std::function<bool()> question)
{
    struct Answer {
        std::mutex lock;
        std::condition_variable given;
        std::optional<bool> reached;
    };
    const auto answer = std::make_shared<Answer>();
    try {
        std::thread([answer, question] {
            const bool reached = question();
            const std::scoped_lock lock(answer->lock);
            answer->reached = reached;
            answer->given.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return question();
    }
    std::unique_lock lock(answer->lock);
    if (answer->given.wait_for(lock, std::chrono::seconds(kDisplayAnswerSeconds),
                               [&] { return answer->reached.has_value(); }))
        return *answer->reached;
    g_silentDisplay = display;
    return false;
}

bool CanReachX11()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return false;
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    const auto connect = FindFunction<void* (*)(const char*, int*)>(library, "xcb_connect");
    const auto hasError = FindFunction<int (*)(void*)>(library, "xcb_connection_has_error");
    const auto disconnect = FindFunction<void (*)(void*)>(library, "xcb_disconnect");
    if (!connect || !hasError || !disconnect)
        return false;
    // Asked once for every platform entry that needs it.
    static const bool reached = AnswersInTime(display.toStdString(), [=] {
        void* connection = connect(nullptr, nullptr); // never null: a failed one carries its error
        const bool answered = hasError(connection) == 0;
        disconnect(connection);
        return answered;
    });
    return reached;
}

// A compositor takes the connection in its listening socket even while it is stopped: only a round trip shows that
// it answers.
bool CanReachWayland()
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return false;
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    const auto connect = FindFunction<void* (*)(const char*)>(library, "wl_display_connect");
    const auto roundTrip = FindFunction<int (*)(void*)>(library, "wl_display_roundtrip");
    const auto disconnect = FindFunction<void (*)(void*)>(library, "wl_display_disconnect");
    if (!connect || !roundTrip || !disconnect)
        return false;
    static const bool reached = AnswersInTime(display.toStdString(), [=] {
        void* connection = connect(nullptr);
        if (!connection)
            return false;
        const bool answered = roundTrip(connection) >= 0;
        disconnect(connection);
        return answered;
    });
    return reached;
}

Descriptor OpenDevice(const QString& path)
{
    return Descriptor(open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
}

bool IsFramebuffer(const QString& path)
{
    const Descriptor device = OpenDevice(path);
    fb_fix_screeninfo info{};
    return device && ioctl(device.Get(), FBIOGET_FSCREENINFO, &info) == 0;
}

// The device that the KMS configuration file names, or else any card.
bool CanOpenDrmDevice()
{
    QFile config(qEnvironmentVariable("QT_QPA_EGLFS_KMS_CONFIG"));
    QString device;
    if (!config.fileName().isEmpty() && config.open(QIODevice::ReadOnly))
        device = QJsonDocument::fromJson(config.readAll()).object().value(QLatin1String("device")).toString();
    QStringList cards{device};
    if (device.isEmpty()) {
        const QDir folder(QStringLiteral("/dev/dri"));
        cards = folder.entryList({QStringLiteral("card*")}, QDir::System);
        std::ranges::for_each(cards, [&](QString& card) { card = folder.filePath(card); });
    }
    return std::ranges::any_of(cards, [](const QString& card) { return bool(OpenDevice(card)); });
}

QString GetOption(const QStringList& options, QLatin1String name, const QString& fallback)
{
    const auto found = std::ranges::find_if(options, [&](const QString& option) { return option.startsWith(name); });
    return found == options.end() ? fallback : found->mid(name.size());
}

bool CanReachEglfs()
{
    const QString integration = qEnvironmentVariable("QT_QPA_EGLFS_INTEGRATION");
    if (integration == QLatin1String("eglfs_x11"))
        return CanReachX11();
    if (integration == QLatin1String("none"))
        return IsFramebuffer(qEnvironmentVariable("QT_QPA_EGLFS_FB", QStringLiteral("/dev/fb0")));
    return CanOpenDrmDevice();
}

// The platforms of the installed plugins, by the keys in their metadata, which is read without loading them.
QStringList FindInstalledPlatforms()
{
    QStringList folders =
        qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& path : QCoreApplication::libraryPaths())
        folders.append(path + QLatin1String("/platforms"));
    QStringList platforms;
    for (const QString& folder : folders) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            const QJsonObject metadata =
                QPluginLoader(file.filePath()).metaData().value(QLatin1String("MetaData")).toObject();
            for (const QJsonValue& key : metadata.value(QLatin1String("Keys")).toArray())
                platforms.append(key.toString().toLower());
        }
    }
    return platforms;
}

// An entry of QT_QPA_PLATFORM: the platform's name, then its options after colons ("linuxfb:fb=/dev/fb1").
bool CanReach(const QString& entry)
{
    static const QStringList installed = FindInstalledPlatforms();
    const QStringList options = entry.split(QLatin1Char(':'));
    const QString platform = options.front().toLower();
    if (!installed.contains(platform))
        return false;
    if (platform == QLatin1String("xcb"))
        return CanReachX11();
    if (platform.startsWith(QLatin1String("wayland")))
        return CanReachWayland();
    if (platform == QLatin1String("eglfs"))
        return CanReachEglfs();
    if (platform == QLatin1String("linuxfb"))
        return qEnvironmentVariableIntValue("QT_QPA_FB_DRM") != 0
                   ? CanOpenDrmDevice()
                   : IsFramebuffer(GetOption(options, QLatin1String("fb="), QStringLiteral("/dev/fb0")));
    if (platform == QLatin1String("minimalegl"))
        return IsFramebuffer(QStringLiteral("/dev/fb0"));
    if (platform == QLatin1String("vkkhrdisplay"))
        return CanOpenDrmDevice();
    return true; // offscreen, minimal, VNC, or one we know nothing of: its plugin is there
}

// A hidden run draws where nobody else can look: a platform that is a server (VNC listens on every interface, and
// asks for no password) or one that we know nothing of is not for it.
bool DrawsOnThisMachine(const QString& entry)
{
    static const QStringList kLocal{QStringLiteral("xcb"),          QStringLiteral("eglfs"),
                                    QStringLiteral("linuxfb"),      QStringLiteral("minimalegl"),
                                    QStringLiteral("vkkhrdisplay"), QStringLiteral("offscreen"),
                                    QStringLiteral("minimal")};
    const QString platform = entry.section(QLatin1Char(':'), 0, 0).toLower();
    return kLocal.contains(platform) || platform.startsWith(QLatin1String("wayland"));
}

// The platforms to give the toolkit, in the order of QT_QPA_PLATFORM, without those that cannot be reached or that
// the start may not use. Nothing when none is left.
std::optional<QString> ChoosePlatform(ToolkitStart start)
{
    QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (platforms.isEmpty()) {
        platforms = {QStringLiteral("xcb"), QStringLiteral("wayland")};
        if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
            platforms.swapItemsAt(0, 1);
    }
    platforms.removeIf([&](const QString& entry) {
        return (start == ToolkitStart::Hidden && !DrawsOnThisMachine(entry)) || !CanReach(entry);
    });
    return platforms.isEmpty() ? std::nullopt : std::optional(platforms.join(QLatin1Char(';')));
}

const std::optional<QString>& GetPlatform(ToolkitStart start = ToolkitStart::Shown)
{
    if (start == ToolkitStart::Hidden) {
        static const std::optional<QString> hidden = ChoosePlatform(start);
        return hidden;
    }
    static const std::optional<QString> shown = ChoosePlatform(ToolkitStart::Shown);
    return shown;
}

bool g_withoutDisplay = false;

// Qt's last word to an X server is an event that it sends itself, and its teardown waits for that event to come back:
// a server that has stopped answering would keep the process for ever. The connection is then cut under it.
int FindX11Descriptor()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return -1;
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    const auto descriptor = FindFunction<int (*)(xcb_connection_t*)>(library, "xcb_get_file_descriptor");
    return descriptor ? descriptor(x11->connection()) : -1;
}

} // namespace

bool HasDisplay()
{
    return GetPlatform().has_value();
}

bool IsWithoutDisplay()
{
    return g_withoutDisplay;
}

std::string GetSilentDisplay()
{
    return g_silentDisplay;
}

void StartToolkit(ToolkitStart start)
{
    if (QCoreApplication::instance())
        return;

    // Qt keeps these for as long as it runs. It never sees the real command line, whose options are ours alone.
    static char program[] = "tolvane", option[] = "-platform";
    static QByteArray platform;
    static char* arguments[4];
    static int count = 3;
    const bool headless = start == ToolkitStart::Headless;
    g_withoutDisplay = !headless && !GetPlatform(start);
    // The display has answered the check above, but the toolkit makes a connection of its own, which may still fail:
    // a display may serve one connection and drop the next, or a server under load drop it. Qt ends the process when
    // no platform of its list starts, so drawing off screen comes last.
    const bool offscreenLast =
        !headless && !g_withoutDisplay &&
        std::ranges::none_of(GetPlatform(start)->split(QLatin1Char(';')), [](const QString& entry) {
            return entry.section(QLatin1Char(':'), 0, 0).toLower() == QLatin1String("offscreen");
        });
    if (headless || g_withoutDisplay)
        platform = QByteArrayLiteral("offscreen");
    else
        platform = (*GetPlatform(start) + (offscreenLast ? QLatin1String(";offscreen") : QLatin1String())).toUtf8();
    std::ranges::copy(std::initializer_list<char*>{program, option, platform.data(), nullptr}, arguments);

    qInstallMessageHandler(PrintQtMessage);
    if (!g_previousCategoryFilter)
        g_previousCategoryFilter = QLoggingCategory::installFilter(KeepDefaultWarnings);
    g_startMessages.emplace();
    new Application(count, arguments); // Qt's singleton, until StopToolkit()
    const QStringList startMessages = std::exchange(g_startMessages, std::nullopt).value_or(QStringList());
    if (offscreenLast && QGuiApplication::platformName() == QLatin1String("offscreen"))
        g_withoutDisplay = true;
    else
        std::ranges::for_each(startMessages, PrintText);
    InstallQtMainLoop();
}

void StopToolkit()
{
    if (!QCoreApplication::instance())
        return;
    g_displayLostHandler = nullptr; // what it would end is gone
    RemoveQtMainLoop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::optional<std::jthread> watch;
    if (const int display = FindX11Descriptor(); display >= 0) {
        try {
            watch.emplace([display](const std::stop_token& stop) {
                std::mutex lock;
                std::condition_variable_any woken;
                std::unique_lock held(lock);
                woken.wait_for(held, stop, std::chrono::seconds(kDisplayAnswerSeconds), [] { return false; });
                if (!stop.stop_requested())
                    shutdown(display, SHUT_RDWR);
            });
        } catch (const std::system_error&) {
        }
    }
    delete QCoreApplication::instance();
}

void SetDisplayLostHandler(std::function<void()> handler)
{
    g_displayLostHandler = std::move(handler);
}

bool IsDisplayLost()
{
    return g_displayLost;
}

void PumpPendingEvents()
{
    if (g_displayLost)
        DispatchMainLoop();
    else
        QCoreApplication::processEvents();
}

bool WaitForCondition(const std::function<bool()>& condition, int64_t timeoutMs)
{
    if (g_displayLost)
        return RunMainLoopUntil(condition, timeoutMs < 0 ? -1 : int(std::min<int64_t>(timeoutMs, INT_MAX)));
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
