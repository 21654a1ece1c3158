#include "tests/gui/support/desktop.h"
#include "tests/gui/support/driver.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace tolvane {
namespace {

// Like logind, it hands out one end of a pipe as a lock, which is held until that end is closed.
class FakeLogind : public QDBusVirtualObject {
public:
    explicit FakeLogind(const std::string& address) : m_bus(QDBusConnection::connectToBus(address.c_str(), kService))
    {
        // The object is registered before the name, so a caller that finds the name finds the
        // object too. kService is also Qt's local name for the connection, by which the destructor
        // disconnects it.
        EXPECT_TRUE(m_bus.registerVirtualObject(kPath, this) && m_bus.registerService(kService));
    }

    ~FakeLogind() override
    {
        m_bus.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(kService);
    }

    bool IsHeld(const std::string& whatAndMode)
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_locks.find(whatAndMode);
        // The key is what and mode, as in "idle block". Nothing is written to the pipe, so the
        // read end becomes ready only when the last write end closes.
        return found != m_locks.end() && !LPollSet(found->second.Get()).PollNow();
    }

    void PrepareForSleep(bool sleeping)
    {
        m_bus.send(QDBusMessage::createSignal(kPath, "org.freedesktop.login1.Manager", "PrepareForSleep") << sleeping);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override
    {
        int ends[2];
        // The pipe is made last, so a call that is turned away leaves no descriptors open.
        if (call.member() != "Inhibit" || call.signature() != "ssss" || pipe2(ends, O_CLOEXEC) != 0)
            return false;
        // The reply carries a duplicate. This copy must go when the method returns, or the read
        // end would not hang up when the gallery lets go.
        const Descriptor theirs(ends[1]);
        const std::scoped_lock lock(m_mutex);
        // A repeated request with the same key replaces the earlier pipe, as happens when the
        // sleep lock is taken again after waking.
        m_locks[(call.arguments()[0].toString() + ' ' + call.arguments()[3].toString()).toStdString()] =
            Descriptor(ends[0]);
        return bus.send(call.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(theirs.Get()))));
    }

private:
    static constexpr const char* kService = "org.freedesktop.login1";
    static constexpr const char* kPath = "/org/freedesktop/login1";

    QDBusConnection m_bus;
    std::mutex m_mutex;
    std::map<std::string, Descriptor> m_locks;
};

TEST(Power, AJobKeepsTheComputerAwakeAndAWindowHearsOfSleepFirst)
{
    Desktop desktop;
    GalleryRun bus = desktop.Start(
        {"dbus-daemon", "--session", "--nofork", "--print-address", "--address=unix:path=" + test::TestPath("bus")});
    // The daemon prints its address as its first line. The fake must own its name there before the
    // gallery starts and looks for it.
    const std::string address = bus.ReadLine().value_or("");
    FakeLogind logind(address);
    GalleryRun page = desktop.StartGallery("windows", {{"DBUS_SYSTEM_BUS_ADDRESS", address}});

    desktop.Xdotool({"key", "F5"});
    ASSERT_TRUE(Eventually([&] { return logind.IsHeld("idle block"); }));
    ASSERT_TRUE(desktop.WaitForActiveWindow("Burning"));
    desktop.Xdotool({"key", "Escape"});
    ASSERT_TRUE(Eventually([&] { return !logind.IsHeld("idle block"); }));

    ASSERT_TRUE(logind.IsHeld("sleep delay"));
    logind.PrepareForSleep(true);
    ASSERT_TRUE(Eventually([&] { return !logind.IsHeld("sleep delay"); }));
    EXPECT_TRUE(page.WaitFor("command 6"));
    logind.PrepareForSleep(false);
    EXPECT_TRUE(Eventually([&] { return logind.IsHeld("sleep delay"); }));
}

} // namespace
} // namespace tolvane
