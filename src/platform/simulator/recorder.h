// The command set of the simulated recorder. recorder.cpp has the dispatch and the mechanics, recorder_reading.cpp
// what a drive tells, and recorder_writing.cpp what it records.
#pragma once

#include "platform/simulator/session_plan.h"

#include <array>
#include <deque>
#include <map>

namespace tolvane::simulator {

// MMC-5 annex F.
inline constexpr ScsiSense kGood;
// Queued first after a disc change, ahead of kMediumMayHaveChanged.
inline constexpr ScsiSense kBecomingReady{SenseKey::NotReady, 0x04, 0x01};
// Besides being the answer while the disc is stopped, it stops the disc when a planned fault
// reports it.
inline constexpr ScsiSense kInitializingCommandRequired{SenseKey::NotReady, 0x04, 0x02};
inline constexpr ScsiSense kFormatInProgress{SenseKey::NotReady, 0x04, 0x04};
// What Busy queues unless its caller names another sense.
inline constexpr ScsiSense kOperationInProgress{SenseKey::NotReady, 0x04, 0x07};
// For a loaded disc whose kind is not known, as against the two below, for no disc at all.
inline constexpr ScsiSense kIncompatibleMedium{SenseKey::NotReady, 0x30, 0x00};
inline constexpr ScsiSense kNoMediumTrayClosed{SenseKey::NotReady, 0x3A, 0x01};
inline constexpr ScsiSense kNoMediumTrayOpen{SenseKey::NotReady, 0x3A, 0x02};
inline constexpr ScsiSense kWriteError{SenseKey::MediumError, 0x0C, 0x00};
inline constexpr ScsiSense kReadError{SenseKey::MediumError, 0x11, 0x00};
inline constexpr ScsiSense kParameterListLength{SenseKey::IllegalRequest, 0x1A, 0x00};
inline constexpr ScsiSense kInvalidOpcode{SenseKey::IllegalRequest, 0x20, 0x00};
inline constexpr ScsiSense kAddressOutOfRange{SenseKey::IllegalRequest, 0x21, 0x00};
inline constexpr ScsiSense kInvalidAddressForWrite{SenseKey::IllegalRequest, 0x21, 0x02};
inline constexpr ScsiSense kInvalidFieldInCdb{SenseKey::IllegalRequest, 0x24, 0x00};
inline constexpr ScsiSense kInvalidParameter{SenseKey::IllegalRequest, 0x26, 0x00};
inline constexpr ScsiSense kCommandSequenceError{SenseKey::IllegalRequest, 0x2C, 0x00};
// The answer when CanWrite refuses the kind of disc, before the handler is called.
inline constexpr ScsiSense kCannotWriteMedium{SenseKey::IllegalRequest, 0x30, 0x05};
inline constexpr ScsiSense kMediumNotFormatted{SenseKey::IllegalRequest, 0x30, 0x10};
inline constexpr ScsiSense kRemovalPrevented{SenseKey::IllegalRequest, 0x53, 0x02};
inline constexpr ScsiSense kIllegalModeForTrack{SenseKey::IllegalRequest, 0x64, 0x00};
inline constexpr ScsiSense kIncompleteTrackInSession{SenseKey::IllegalRequest, 0x72, 0x03};
inline constexpr ScsiSense kNoMoreTracks{SenseKey::IllegalRequest, 0x72, 0x05};
inline constexpr ScsiSense kMediumMayHaveChanged{SenseKey::UnitAttention, 0x28, 0x00};

// 97:26:66, a usual start of the lead-in.
inline constexpr int32_t kLeadInStart = -11'634;

// Plays the drive behind the SCSI transport, one command at a time. Execute leaves the command in
// m_command, and the handlers, which take no arguments, work on that and on the state kept between
// commands: the disc, the recording under way, the write parameters and the queue of senses due.
// Loading a disc drops the recording and the queue but keeps the write parameters.
class Recorder final : public ScsiTransport {
public:
    Recorder(DriveFolder folder, Descriptor claim);

    // A vanished drive gives a transport error or a missing device; a refused command gives a
    // check condition with its sense.
    ScsiResult Execute(const ScsiCommand& command) override;

private:
    // Each step includes the one before: Medium asks for a known disc that is spinning,
    // WritableMedium also for one that CanWrite accepts.
    enum class Needs { Nothing, Medium, WritableMedium };

    struct Operation {
        // Also fixes, through its top three bits, the length that the command must have.
        uint8_t opcode;
        std::string_view name;
        Needs needs;
        ScsiSense (Recorder::*run)();
    };

    // The track or session that is being written.
    struct Recording {
        Track track;
        int32_t next = 0;
        std::optional<int32_t> reservedEnd;
        std::optional<SessionPlan> session;
        LByteBuffer leadIn;
    };

    static const Operation* FindOperation(uint8_t opcode);
    // Wraps Run: a fault may keep the command from being run, damage its data, or change only what
    // is reported of it.
    ScsiResult RunWithFaults();
    // Expects a command block that is not empty, which Execute has made sure of.
    ScsiSense Run();
    void Undergo(const ScsiSense& sense);
    void NoticeDiscChange();
    void LoadDisc();
    void Log(const ScsiResult& result) const;
    bool CanWrite(const MediumKind& kind) const;
    uint32_t Field(size_t offset, size_t size) const;
    ScsiSense Reply(const ByteWriter& answer, size_t allocationLength);
    // Replaces the whole queue, so that the next two commands are turned away with the given
    // sense; without the immediate flag it does nothing.
    ScsiSense Busy(bool immediate, ScsiSense meanwhile = kOperationInProgress);

    ScsiSense TestUnitReady() { return kGood; }
    ScsiSense RequestSense();
    ScsiSense StartStopUnit();
    ScsiSense PreventAllowRemoval();
    ScsiSense SetStreaming();

    ScsiSense GetConfiguration();
    ScsiSense GetEventStatusNotification();
    ScsiSense MechanismStatus();
    ScsiSense GetPerformance();
    ScsiSense ReadDiscInformation();
    ScsiSense ReadTrackInformation();
    ScsiSense ReadFormatCapacities();
    ScsiSense ReadDiscStructure();
    ScsiSense ReadCapacity();
    ScsiSense ReadToc();
    ScsiSense ReadSubChannel();
    ScsiSense Read();
    ScsiSense ReadCd();
    void AddFeatures(ByteWriter& out) const;
    ScsiSense ReadBlocks(bool audio, int32_t address, uint32_t count, bool withQ = false);
    void AddSubChannelQ(MutableByteSpan blocks, int32_t address) const;
    bool IsAppendable() const;
    int32_t NextTrackStart() const;

    ScsiSense ModeSense();
    ScsiSense SenseCapabilities();
    ScsiSense ModeSelect();
    ScsiSense SendCueSheet();
    ScsiSense ReserveTrack();
    ScsiSense Write();
    ScsiSense SynchronizeCache();
    ScsiSense CloseTrackOrSession();
    ScsiSense Blank();
    ScsiSense FormatUnit();
    ScsiSense BeginTrack();
    ScsiSense Overwrite(int32_t address, uint32_t count);
    ScsiSense WriteLeadIn(uint32_t count);
    ScsiSense EndTrack();
    ScsiSense EndSession();
    ScsiSense CloseTrack(uint32_t number);
    ScsiSense CloseSession(uint8_t function);

    // Must stay the first member: the constructor moves the folder in here and then uses it to
    // open the log and describe the disc.
    DriveFolder m_folder;
    // The open folder that carries the drive lock; it is held only to keep the claim and is not
    // read from.
    Descriptor m_claim;
    Descriptor m_log;
    // The stamp seen when the disc was last loaded. NoticeDiscChange compares it with the folder;
    // it is empty without a disc or with the tray open.
    std::string m_discStamp;
    std::string m_announcedDisc; // by the last media event
    // Also empty when a disc is in but its kind is unknown; m_discStamp tells the two cases apart.
    std::optional<Disc> m_disc;
    std::optional<Recording> m_recording;
    // The write parameters mode page: its code 0x05, then the 50 bytes that follow, which with
    // these two make 52. The rest starts as zeros.
    static constexpr std::array<uint8_t, 52> kDefaultWriteParameters{0x05, 0x32};
    std::array<uint8_t, 52> m_writeParameters = kDefaultWriteParameters;
    // Each command takes one from the front, except the three that may answer meanwhile.
    std::deque<ScsiSense> m_pending; // what the next commands are turned away with
    // A code not yet seen starts at 0 and is raised before use, so the first command is number 1,
    // as FindFault expects.
    std::map<uint8_t, int> m_commandCounts;
    bool m_vanished = false;
    // Transport errors still to be given after a drop before the drive is reported as gone.
    int m_failuresBeforeGone = 0;
    bool m_stopped = false; // the disc does not spin until START STOP UNIT says so
    // Its spans point to the host's buffers, so it may be used only while Execute runs.
    ScsiCommand m_command;
    size_t m_transferred = 0;
};

} // namespace tolvane::simulator
