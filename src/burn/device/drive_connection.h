// An open drive. It sends commands the way drives need them sent: again and again while the drive is busy.
#pragma once

#include "base/bytes.h"
#include "base/clock.h"
#include "base/task_context.h"
#include "burn/burn_error.h"
#include "platform/optical_drives.h"

#include <functional>

namespace tolvane {

struct DriveRequest {
    enum class Pace {
        Quick,  // an answer is due in seconds
        Medium, // the drive may first have to calibrate, write a lead-in or change layers
        Long,   // finalising, blanking and formatting
    };

    std::string_view name;
    LByteBuffer cdb;
    ByteSpan toDrive;
    MutableByteSpan fromDrive;
    Pace pace = Pace::Quick;
    // The command whose failure this one may tell as a deferred error: a deferred error is named for it.
    std::string_view deferredFrom = {};
};

// How often a read of the disc is sent before its failure counts.
inline constexpr int kReadAttempts = 3;

// The outcome of a cancel that came while the drive held part of a recording.
BurnErrorCode CancelledMidway();

// What a disc that left the drive after it was written to is told with.
inline constexpr std::string_view kDiscLeftMidwayText = "the disc may be unusable";

class DriveConnection {
public:
    // A cancel of the task ends every wait for the drive; under a Commitment only after a few seconds more.
    explicit DriveConnection(LTaskContext& task, std::unique_ptr<ScsiTransport> transport = nullptr)
        : m_task(task), m_transport(std::move(transport))
    {}

    BurnErrorCode Open(int driveIndex, DriveAccess access);
    BurnErrorCode Open(const OpticalDrive& drive, DriveAccess access);

    // Waits through "becoming ready", "in progress" and unit attentions, each for a limited time, and starts a drive
    // that has stopped. A recovered error counts as success: the drive has carried out the command.
    bool Send(const DriveRequest& request);

    // The same, calling back with the fraction that the drive reports while it is busy.
    bool Send(const DriveRequest& request, const std::function<void(double)>& onProgress);

    // Of the last command.
    size_t Transferred() const { return m_result.transferred; }
    const ScsiSense& Sense() const { return m_result.sense; }
    bool WasRefused() const { return m_result.sense.key == SenseKey::IllegalRequest; }
    // Whether a read of the disc that failed is worth sending again: a drive that fails one read has told no more
    // than that, but one that refused it, has gone, lost its disc or whose job was cancelled would answer the same.
    bool MayReadOnRetry() const;

    // The last command's failure, with its sense data. The code gives way to a better one when the task was
    // cancelled, the drive or the disc is gone, or the drive never became ready.
    BurnErrorCode Failure(BurnError code, std::string_view detail = {}) const;

    // Whether a command that writes, closes, erases or formats has been sent.
    bool HasChangedDisc() const { return m_changedDisc; }

    // Whether the drive has said that the disc may be another one.
    bool SawDiscChange() const { return m_sawDiscChange; }
    void ForgetDiscChange() { m_sawDiscChange = false; }

    // While the drive holds part of a recording (its write parameters, a cue sheet, a reserved track or data in its
    // buffer), a reset or an exchanged disc has spoilt it. The command that tells of one then fails instead of being
    // sent again, and its failure is a write failure that names the cause.
    void SetRecording(bool recording) { m_recording = recording; }

    // Keeps the outcome of the last command through the questions that follow it.
    class KeptOutcome {
    public:
        explicit KeptOutcome(DriveConnection& drive)
            : m_drive(drive), m_result(drive.m_result), m_commandName(drive.m_commandName)
        {}
        ~KeptOutcome()
        {
            m_drive.m_result = m_result;
            m_drive.m_commandName = m_commandName;
        }
        KeptOutcome(const KeptOutcome&) = delete;
        KeptOutcome& operator=(const KeptOutcome&) = delete;

    private:
        DriveConnection& m_drive;
        ScsiResult m_result;
        std::string_view m_commandName;
    };

    // For what must not be left half done: a cancel lets the drive finish it, if it can in a few seconds.
    class Commitment {
    public:
        explicit Commitment(DriveConnection& drive) : m_drive(drive) { ++m_drive.m_commitments; }
        ~Commitment() { --m_drive.m_commitments; }
        Commitment(const Commitment&) = delete;
        Commitment& operator=(const Commitment&) = delete;

    private:
        DriveConnection& m_drive;
    };

private:
    bool Run(const DriveRequest& request, const std::function<void(double)>& onProgress);
    int PatienceMs(const DriveRequest& request) const;
    bool Pause(int milliseconds);
    std::optional<double> AskProgress();
    bool StartUnit();
    bool HasGoneAway();
    bool LostRecording() const;

    LTaskContext& m_task;
    std::unique_ptr<ScsiTransport> m_transport;
    ScsiResult m_result;
    std::string_view m_commandName;
    int m_commitments = 0;
    std::optional<Deadline> m_lastChance; // from the first cancel under a Commitment
    bool m_interrupted = false;
    bool m_sawDiscChange = false;
    bool m_recording = false;
    bool m_changedDisc = false; // a command that writes, closes, erases or formats has been sent
};

} // namespace tolvane
