#include "platform/mounts.h"

#include "base/c_handle.h"
#include "base/file_system.h"
#include "base/path.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <climits>
#include <mntent.h>
#include <sys/mount.h>

namespace tolvane {
namespace {

constexpr int kUnmountTimeoutMs = 30'000;

void AskUDisksToUnmount(const std::string& devicePath)
{
    const std::string object = "/org/freedesktop/UDisks2/block_devices/" + GetFileName(devicePath);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.UDisks2", QString::fromStdString(object),
                                                       "org.freedesktop.UDisks2.Filesystem", "Unmount");
    call << QVariantMap();
    QDBusConnection::systemBus().call(call, QDBus::Block, kUnmountTimeoutMs);
}

} // namespace

std::string FindMountPoint(const std::string& devicePath)
{
    const CHandle<FILE, endmntent> table(setmntent("/proc/self/mounts", "re"));
    std::string line(3 * PATH_MAX, '\0');
    mntent entry{};
    while (table && getmntent_r(table.get(), &entry, line.data(), int(line.size()))) {
        if (entry.mnt_fsname[0] == '/' && IsSameFile(entry.mnt_fsname, devicePath))
            return entry.mnt_dir;
    }
    return {};
}

bool UnmountDevice(const std::string& devicePath)
{
    if (!FindMountPoint(devicePath).empty())
        AskUDisksToUnmount(devicePath);
    const std::string mountPoint = FindMountPoint(devicePath);
    return mountPoint.empty() || umount(mountPoint.c_str()) == 0;
}

} // namespace tolvane
