#include "platform/media_watcher.h"

#include "base/thread.h"
#include "platform/simulator/drive_folder.h"
#include "platform/udev_drives.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <map>
#include <sys/ioctl.h>

namespace tolvane {
namespace {

constexpr int kSimulatorPollMs = 50;
constexpr int kKernelPollMs = 2000;

std::atomic<int> pauseCount = 0;

// For each drive that holds a disc, by its path: a text that changes with the disc.
using LoadedDiscs = std::map<std::string, std::string>;

// Nothing when the drive cannot be asked just now. O_EXCL keeps the question away from a drive that is burning.
std::optional<std::string> AskKernelForDisc(const std::string& devicePath)
{
    const Descriptor device(open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_EXCL | O_CLOEXEC));
    if (!device)
        return std::nullopt;
    return ioctl(device.Get(), CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK ? "loaded" : "";
}

std::optional<std::string> DescribeDisc(const OpticalDrive& drive)
{
    if (drive.simulated)
        return simulator::DriveFolder(drive.path).DescribeLoadedDisc();
    return IsUdevRunning() ? DescribeUdevMedium(drive.path) : AskKernelForDisc(drive.path);
}

LoadedDiscs FindLoadedDiscs(const LoadedDiscs& before)
{
    LoadedDiscs discs;
    for (const OpticalDrive& drive : ListOpticalDrives()) {
        const std::optional<std::string> disc = DescribeDisc(drive);
        if (disc && !disc->empty())
            discs.emplace(drive.path, *disc);
        else if (const auto known = before.find(drive.path); !disc && known != before.end())
            discs.insert(*known);
    }
    return discs;
}

} // namespace

class MediaWatcher::Thread {
public:
    explicit Thread(std::function<void(MediaEvent)> handler) : m_handler(std::move(handler))
    {
        m_thread.Start([this](LThread&) { Run(); });
    }

private:
    void Run()
    {
        // What changed while events were off is told once they are on again: a disc that was swapped while the
        // drives were being listed would otherwise pass unnoticed.
        while (WaitForChange()) {
            m_eventsWereOff = !DiskEventsEnabled();
            if (!m_eventsWereOff)
                ReportChanges(std::exchange(m_discs, FindLoadedDiscs(m_discs)));
        }
    }

    bool WaitForChange()
    {
        if (m_simulated || m_eventsWereOff)
            return !m_thread.WaitForStop(kSimulatorPollMs);
        if (!IsUdevRunning() || m_monitor.GetDescriptor() < 0)
            return !m_thread.WaitForStop(kKernelPollMs);
        const WaitResult result = m_thread.WaitForDescriptor(m_monitor.GetDescriptor(), POLLIN);
        m_monitor.DiscardEvents();
        return result != WaitResult::Stopped;
    }

    void ReportChanges(const LoadedDiscs& before) const
    {
        for (const auto& [path, disc] : before) {
            if (!m_discs.contains(path))
                m_handler(MediaEvent::Disappeared);
        }
        for (const auto& [path, disc] : m_discs) {
            if (const auto known = before.find(path); known == before.end() || known->second != disc)
                m_handler(MediaEvent::Appeared);
        }
    }

    std::function<void(MediaEvent)> m_handler;
    bool m_simulated = !GetSimulatedDrivesFolder().empty();
    BlockDeviceMonitor m_monitor;
    LoadedDiscs m_discs = FindLoadedDiscs({});
    bool m_eventsWereOff = false;
    LThread m_thread{"MEDIA"};
};

MediaWatcher::MediaWatcher(std::function<void(MediaEvent)> handler)
    : m_thread(std::make_unique<Thread>(std::move(handler)))
{}

MediaWatcher::~MediaWatcher() = default;

bool DiskEventsEnabled()
{
    return pauseCount == 0;
}

DiskEventsPause::DiskEventsPause()
{
    ++pauseCount;
}

DiskEventsPause::~DiskEventsPause()
{
    --pauseCount;
}

} // namespace tolvane
