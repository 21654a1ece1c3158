// The way raw SCSI commands reach a drive: the kernel's pass-through, or the simulated recorder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tolvane {

// SPC-4 4.5.6.
enum class SenseKey : uint8_t {
    NoSense = 0x0,
    RecoveredError = 0x1,
    NotReady = 0x2,
    MediumError = 0x3,
    HardwareError = 0x4,
    IllegalRequest = 0x5,
    UnitAttention = 0x6,
    BlankCheck = 0x8,
    AbortedCommand = 0xB,
};

// Why a drive refused or failed a command.
struct ScsiSense {
    SenseKey key = SenseKey::NoSense;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool deferred = false; // of a command that has already ended, such as a WRITE the drive had taken into its cache

    bool operator==(const ScsiSense&) const = default;
};

enum class ScsiStatus {
    Good,
    CheckCondition, // the sense says why
    Busy,           // the command was not taken and may be sent again
    TransportError, // a time-out or a fault on the bus: nobody knows what became of the command
    DeviceGone,
};

struct ScsiResult {
    ScsiStatus status = ScsiStatus::Good;
    ScsiSense sense;
    size_t transferred = 0;

    explicit operator bool() const { return status == ScsiStatus::Good; }
};

// At most one of the two buffers is in use.
struct ScsiCommand {
    std::span<const uint8_t> cdb;
    std::span<const uint8_t> toDrive;
    std::span<uint8_t> fromDrive;
    int64_t timeoutMs = 0;
};

class ScsiTransport {
public:
    virtual ~ScsiTransport() = default;

    // Blocks until the drive has answered.
    virtual ScsiResult Execute(const ScsiCommand& command) = 0;
};

// Sense data in fixed or descriptor format; all zero when it is neither.
ScsiSense ParseSense(std::span<const uint8_t> data);

// How far a long operation has come, from 0 to 1, when the sense data tells.
std::optional<double> ParseSenseProgress(std::span<const uint8_t> data);

} // namespace tolvane
