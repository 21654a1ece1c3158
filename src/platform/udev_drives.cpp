/*
 * Finds the optical drives through libudev, describes the disc in one of them, and watches block
 * devices for events. Listing goes from kernel names such as "sr0" to nodes under "/dev", and then
 * to the vendor and model that sysfs gives. Listing and describing each open their own udev
 * context for one call, while the monitor keeps its context for as long as it lives.
 */
#include "platform/udev_drives.h"

#include "base/c_handle.h"
#include "base/file_system.h"
#include "base/path.h"

#include <algorithm>
#include <libudev.h>

namespace tolvane {
namespace {

using Udev = CHandle<udev, udev_unref>;
using UdevDevice = CHandle<udev_device, udev_device_unref>;

std::string TextOf(const char* text)
{
    return std::string(Trim(text ? text : ""));
}

UdevDevice FindBlockDevice(udev* context, const std::string& kernelName)
{
    return UdevDevice(context ? udev_device_new_from_subsystem_sysname(context, "block", kernelName.c_str()) : nullptr);
}

LStringList ListKernelNames(udev* context)
{
    // Both the context and the search may be null; the list then stays empty and the names come
    // from "/dev" below.
    const CHandle<udev_enumerate, udev_enumerate_unref> search(context ? udev_enumerate_new(context) : nullptr);
    LStringList names;
    if (search) {
        udev_enumerate_add_match_subsystem(search.get(), "block");
        udev_enumerate_add_match_sysname(search.get(), "sr[0-9]*");
        udev_enumerate_scan_devices(search.get());
        for (auto* entry = udev_enumerate_get_list_entry(search.get()); entry; entry = udev_list_entry_get_next(entry))
            names.push_back(GetFileName(udev_list_entry_get_name(entry)));
    }
    if (names.empty())
        names = LDirectoryIterator("/dev", "sr?*").Names();
    // Comparing the length first puts the names in numeric order: "sr2" has 3 characters and
    // "sr10" has 4, so "sr2" comes first, though plain text order would put it last.
    std::ranges::sort(names, {}, [](const std::string& name) { return std::pair(name.size(), name); });
    return names;
}

} // namespace

std::vector<OpticalDrive> ListUdevDrives()
{
    const Udev context(udev_new());
    std::vector<OpticalDrive> drives;
    for (const std::string& name : ListKernelNames(context.get())) {
        OpticalDrive drive{.vendor = "Drive", .product = name, .path = PathCombine("/dev", name)};
        // A container sees the host's drives in sysfs without having their nodes.
        if (!IsDigit(name.back()) || !FileExists(drive.path))
            continue;
        const UdevDevice device = FindBlockDevice(context.get(), name);
        // The parent belongs to the device and lives only as long as it does, so it gets no handle
        // of its own. Without a parent the drive keeps "Drive" and its kernel name as
        // placeholders.
        if (udev_device* unit = device ? udev_device_get_parent(device.get()) : nullptr) {
            drive.vendor = TextOf(udev_device_get_sysattr_value(unit, "vendor"));
            drive.product = TextOf(udev_device_get_sysattr_value(unit, "model"));
        }
        drives.push_back(std::move(drive));
    }
    return drives;
}

bool IsUdevRunning()
{
    return FileExists("/run/udev/control");
}

std::string DescribeUdevMedium(const std::string& devicePath)
{
    const Udev context(udev_new());
    const UdevDevice device = FindBlockDevice(context.get(), GetFileName(devicePath));
    if (!device)
        return {};
    std::string description;
    // A property that udev does not have adds nothing. With "1", "complete" and "12" and no UUID
    // the text is "1complete12".
    for (const char* key : {"ID_CDROM_MEDIA", "ID_CDROM_MEDIA_STATE", "ID_CDROM_MEDIA_TRACK_COUNT", "ID_FS_UUID"})
        description += TextOf(udev_device_get_property_value(device.get(), key));
    return description;
}

BlockDeviceMonitor::BlockDeviceMonitor()
{
    const std::shared_ptr<udev> context(udev_new(), udev_unref);
    udev_monitor* monitor = context ? udev_monitor_new_from_netlink(context.get(), "udev") : nullptr;
    if (!monitor)
        return;
    // The deleter holds a share of the context, so the context outlives the monitor that was made
    // from it.
    m_monitor.reset(monitor, [context](udev_monitor* handle) { udev_monitor_unref(handle); });
    // The filter has to be set before receiving is enabled, since enabling puts it into effect.
    udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", nullptr);
    if (udev_monitor_enable_receiving(monitor) < 0)
        m_monitor.reset();
}

int BlockDeviceMonitor::GetDescriptor() const
{
    return m_monitor ? udev_monitor_get_fd(m_monitor.get()) : -1;
}

void BlockDeviceMonitor::DiscardEvents()
{
    // Each device that arrives is released at once by its temporary handle; the loop ends when
    // there is none left to receive.
    while (m_monitor && UdevDevice(udev_monitor_receive_device(m_monitor.get()))) {
    }
}

} // namespace tolvane
