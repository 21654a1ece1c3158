#include "platform/power.h"

#include "base/product.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace tolvane {
namespace {

constexpr QLatin1StringView kService("org.freedesktop.login1");
constexpr QLatin1StringView kPath("/org/freedesktop/login1");
constexpr QLatin1StringView kManager("org.freedesktop.login1.Manager");

// The lock is the descriptor in logind's reply, which stays open for as long as the call is kept.
std::shared_ptr<void> Inhibit(const char* what, std::string_view why, const char* mode)
{
    const auto text = [](std::string_view utf8) { return QString::fromUtf8(utf8.data(), std::ssize(utf8)); };
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << text(what) << text(kProductName) << text(why) << text(mode);
    return std::make_shared<QDBusPendingCall>(QDBusConnection::systemBus().asyncCall(call));
}

} // namespace

IdleSleepInhibitor::IdleSleepInhibitor(std::string_view reason) : m_lock(Inhibit("idle", reason, "block")) {}

// D-Bus signals need a slot that moc has seen. An action lends its setChecked(bool): checked means "going to sleep".
class SleepWatcher::Listener : public QAction {
public:
    explicit Listener(std::function<void()> beforeSleep)
    {
        setCheckable(true);
        QDBusConnection::systemBus().connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                                             SLOT(setChecked(bool)));
        connect(this, &QAction::toggled, [this, handler = std::move(beforeSleep)](bool sleeping) {
            if (!sleeping)
                return DelaySleep();
            const std::shared_ptr<void> heldMeanwhile = std::move(m_delay);
            handler();
        });
        DelaySleep();
    }

    void Stop()
    {
        blockSignals(true);
        m_delay.reset();
        deleteLater();
    }

private:
    void DelaySleep() { m_delay = Inhibit("sleep", "Preparing for sleep", "delay"); }

    std::shared_ptr<void> m_delay;
};

SleepWatcher::SleepWatcher(std::function<void()> beforeSleep) : m_listener(new Listener(std::move(beforeSleep))) {}

SleepWatcher::~SleepWatcher()
{
    m_listener->Stop();
}

} // namespace tolvane
