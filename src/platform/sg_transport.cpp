/*
 * Opens a drive's device node and sends it SCSI commands through the kernel's SG_IO call. Opening
 * settles access first, by unmounting, exclusive opening and the drive lock. Each Execute then
 * fills one request header, and the outcome is read either from errno, when the kernel refused the
 * call, or from the status fields and sense data in that header.
 */
#include "platform/sg_transport.h"

#include "base/descriptor.h"
#include "platform/drive_lock.h"
#include "platform/mounts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

namespace tolvane {
namespace {

// SAM-5 5.3.1.
constexpr uint8_t kStatusBusy = 0x08;
constexpr uint8_t kStatusTaskSetFull = 0x28;

// The kernel's host status, which no public header declares.
constexpr uint16_t kHostNoConnection = 0x01;
constexpr uint16_t kHostBusBusy = 0x02;
constexpr uint16_t kHostBadTarget = 0x04;

// udev holds the drive's lock while it probes a disc that has just arrived.
constexpr int kProbePatienceMs = 15'000;

ScsiResult ResultOfRefusedCall(int error)
{
    // The kernel lets a plain user send only the commands on its list; to the caller that is a drive without them.
    if (error == EPERM)
        return {ScsiStatus::CheckCondition, {SenseKey::IllegalRequest, 0x20, 0x00}};
    // After any other error it is unknown whether the command reached the drive, which is what
    // TransportError stands for.
    return {error == ENODEV || error == ENXIO ? ScsiStatus::DeviceGone : ScsiStatus::TransportError};
}

ScsiResult ResultOf(const sg_io_hdr_t& header)
{
    // The residue is the part that was not moved: 2048 bytes asked for with 512 left over gives
    // 1536. Clamping it to between 0 and the length keeps the unsigned subtraction from wrapping.
    const size_t transferred = header.dxfer_len - std::min<size_t>(std::max(header.resid, 0), header.dxfer_len);
    // The host status comes first, since the drive's own status means nothing when the drive was
    // not reached.
    if (header.host_status == kHostNoConnection || header.host_status == kHostBadTarget)
        return {ScsiStatus::DeviceGone};
    if (header.host_status == kHostBusBusy || header.status == kStatusBusy || header.status == kStatusTaskSetFull)
        return {ScsiStatus::Busy};
    if ((header.info & SG_INFO_OK_MASK) == SG_INFO_OK)
        return {ScsiStatus::Good, {}, transferred};
    // A recovered error means that the drive got the command done after correcting something, so
    // it counts as success. A failure whose sense is all zero gives no reason and is treated as a
    // transport fault.
    const ScsiSense sense = ParseSense({header.sbp, header.sb_len_wr});
    if (sense.key == SenseKey::RecoveredError)
        return {ScsiStatus::Good, {}, transferred};
    return {sense == ScsiSense{} ? ScsiStatus::TransportError : ScsiStatus::CheckCondition, sense};
}

class SgTransport final : public ScsiTransport {
public:
    explicit SgTransport(Descriptor device) : m_device(std::move(device)) {}

    ScsiResult Execute(const ScsiCommand& command) override
    {
        std::array<uint8_t, 64> sense{};
        sg_io_hdr_t header{};
        header.interface_id = 'S';
        // The header has no const pointers, though the kernel only reads the command and the data
        // sent to the drive.
        header.cmdp = const_cast<uint8_t*>(command.cdb.data());
        header.cmd_len = uint8_t(command.cdb.size());
        header.sbp = sense.data();
        header.mx_sb_len = sense.size();
        header.timeout = unsigned(command.timeoutMs);
        header.dxfer_direction = SG_DXFER_NONE;
        if (!command.toDrive.empty()) {
            header.dxfer_direction = SG_DXFER_TO_DEV;
            header.dxferp = const_cast<uint8_t*>(command.toDrive.data());
            header.dxfer_len = unsigned(command.toDrive.size());
        } else if (!command.fromDrive.empty()) {
            header.dxfer_direction = SG_DXFER_FROM_DEV;
            header.dxferp = command.fromDrive.data();
            header.dxfer_len = unsigned(command.fromDrive.size());
        }
        // Zero says only that the command made the trip; how the drive took it is in the header.
        return ioctl(m_device.Get(), SG_IO, &header) == 0 ? ResultOf(header) : ResultOfRefusedCall(errno);
    }

private:
    Descriptor m_device;
};

// Busy is what an exclusive open reports while somebody else holds the device. Errors without a
// case of their own, a missing node among them, count as Gone.
DriveOpenError OpenErrorOf(int error)
{
    if (error == EBUSY)
        return DriveOpenError::InUse;
    return error == EACCES || error == EPERM ? DriveOpenError::NotPermitted : DriveOpenError::Gone;
}

} // namespace

OpenedDrive OpenSgTransport(const std::string& devicePath, DriveAccess access)
{
    const bool exclusive = access == DriveAccess::Exclusive;
    // Has to come before the open, because O_EXCL fails on a device that is mounted.
    if (exclusive && !UnmountDevice(devicePath))
        return {nullptr, DriveOpenError::InUse};

    // Without O_NONBLOCK the kernel would close the tray and insist on a disc that it can use.
    const int flags = O_NONBLOCK | O_CLOEXEC | (exclusive ? O_EXCL : 0);
    Descriptor device(open(devicePath.c_str(), flags | O_RDWR));
    // Shared access makes do with reading after any failure. A job does so only for a read-only
    // device, so that its other errors reach the caller as they are.
    if (!device && (!exclusive || errno == EROFS))
        device = Descriptor(open(devicePath.c_str(), flags | O_RDONLY));
    if (!device)
        return {nullptr, OpenErrorOf(errno)};
    // A job waits for a probe to end, while a question is turned away at once if the lock is
    // taken.
    if (!LockDrive(device.Get(), access, exclusive ? kProbePatienceMs : 0))
        return {nullptr, DriveOpenError::InUse};
    return {std::make_unique<SgTransport>(std::move(device))};
}

} // namespace tolvane
