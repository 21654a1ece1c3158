/*
 * Opens a simulated recorder and carries its commands from the host to their handlers. Execute
 * stores the command in the object, RunWithFaults applies any fault planned for it, Run checks
 * that the drive is in a state to take it and calls the handler from the operation table, and Log
 * records the outcome. Handlers take their input from the stored command, answer through Reply,
 * and return a sense that is kGood on success. The disc is compared with the folder before each
 * known, well-formed command, so a change made there from outside shows up at the next one.
 */
#include "platform/simulator/recorder.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"
#include "platform/drive_lock.h"
#include "platform/simulator/simulated_recorder.h"

#include <fcntl.h>

namespace tolvane {

// The lock is taken on the open folder itself, and the descriptor then moves into the recorder,
// which keeps it for its whole life. A path that cannot be opened as a folder is reported as a
// drive that is gone.
OpenedDrive OpenSimulatedRecorder(const std::string& folder, DriveAccess access)
{
    Descriptor claim(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!claim)
        return {nullptr, DriveOpenError::Gone};
    if (!LockDrive(claim.Get(), access))
        return {nullptr, DriveOpenError::InUse};
    return {std::make_unique<simulator::Recorder>(simulator::DriveFolder(folder), std::move(claim))};
}

} // namespace tolvane

namespace tolvane::simulator {
namespace {

constexpr uint8_t kRequestSense = 0x03;
constexpr uint8_t kGetConfiguration = 0x46;
constexpr uint8_t kGetEventStatusNotification = 0x4A;
constexpr size_t kLongestLoggedParameters = 64;

// The group in the top three bits of an operation code fixes the command's length.
size_t CommandLength(uint8_t opcode)
{
    // 0x2A is in group 1 and takes 10 bytes, 0xBE in group 5 and takes 12. Groups with 0 have no
    // fixed length here, and no operation in the table belongs to them.
    constexpr std::array<size_t, 8> kByGroup = {6, 10, 10, 0, 16, 12, 0, 0};
    return kByGroup[opcode >> 5];
}

std::string Hex(ByteSpan bytes)
{
    std::string text;
    for (const uint8_t byte : bytes)
        text += FormatString(" %02x", byte);
    return text;
}

} // namespace

// The disc that is there at the start counts as announced already, and LoadDisc leaves nothing
// pending, so the first command is not turned away for a disc change. The initializers read
// m_folder, as the parameter has been moved from.
Recorder::Recorder(DriveFolder folder, Descriptor claim)
    : m_folder(std::move(folder)), m_claim(std::move(claim)),
      m_log(open(m_folder.PathOf(kLogFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666)),
      m_announcedDisc(m_folder.DescribeLoadedDisc())
{
    LoadDisc();
}

// The one list of supported commands: Run takes the handler and its needs from it, Log the name.
// SET CD SPEED shares the handler of TEST UNIT READY, so it is accepted without effect.
const Recorder::Operation* Recorder::FindOperation(uint8_t opcode)
{
    static constexpr Operation kOperations[] = {
        {0x00, "TEST UNIT READY", Needs::Medium, &Recorder::TestUnitReady},
        {0x03, "REQUEST SENSE", Needs::Nothing, &Recorder::RequestSense},
        {0x04, "FORMAT UNIT", Needs::WritableMedium, &Recorder::FormatUnit},
        {0x1B, "START STOP UNIT", Needs::Nothing, &Recorder::StartStopUnit},
        {0x1E, "PREVENT ALLOW MEDIUM REMOVAL", Needs::Nothing, &Recorder::PreventAllowRemoval},
        {0x23, "READ FORMAT CAPACITIES", Needs::Medium, &Recorder::ReadFormatCapacities},
        {0x25, "READ CAPACITY", Needs::Medium, &Recorder::ReadCapacity},
        {0x28, "READ", Needs::Medium, &Recorder::Read},
        {0x2A, "WRITE", Needs::WritableMedium, &Recorder::Write},
        {0x35, "SYNCHRONIZE CACHE", Needs::Medium, &Recorder::SynchronizeCache},
        {0x42, "READ SUB-CHANNEL", Needs::Medium, &Recorder::ReadSubChannel},
        {0x43, "READ TOC", Needs::Medium, &Recorder::ReadToc},
        {0x46, "GET CONFIGURATION", Needs::Nothing, &Recorder::GetConfiguration},
        {0x4A, "GET EVENT STATUS NOTIFICATION", Needs::Nothing, &Recorder::GetEventStatusNotification},
        {0x51, "READ DISC INFORMATION", Needs::Medium, &Recorder::ReadDiscInformation},
        {0x52, "READ TRACK INFORMATION", Needs::Medium, &Recorder::ReadTrackInformation},
        {0x53, "RESERVE TRACK", Needs::WritableMedium, &Recorder::ReserveTrack},
        {0x55, "MODE SELECT", Needs::Nothing, &Recorder::ModeSelect},
        {0x5A, "MODE SENSE", Needs::Nothing, &Recorder::ModeSense},
        {0x5B, "CLOSE TRACK/SESSION", Needs::WritableMedium, &Recorder::CloseTrackOrSession},
        {0x5D, "SEND CUE SHEET", Needs::WritableMedium, &Recorder::SendCueSheet},
        {0xA1, "BLANK", Needs::WritableMedium, &Recorder::Blank},
        {0xAC, "GET PERFORMANCE", Needs::Medium, &Recorder::GetPerformance},
        {0xAD, "READ DISC STRUCTURE", Needs::Medium, &Recorder::ReadDiscStructure},
        {0xB6, "SET STREAMING", Needs::Medium, &Recorder::SetStreaming},
        {0xBB, "SET CD SPEED", Needs::Medium, &Recorder::TestUnitReady},
        {0xBD, "MECHANISM STATUS", Needs::Nothing, &Recorder::MechanismStatus},
        {0xBE, "READ CD", Needs::Medium, &Recorder::ReadCd},
    };
    const Operation* operation = std::ranges::find(kOperations, opcode, &Operation::opcode);
    return operation != std::end(kOperations) ? operation : nullptr;
}

ScsiResult Recorder::Execute(const ScsiCommand& command)
{
    if (command.cdb.empty())
        return {ScsiStatus::TransportError};
    m_command = command;
    // Assume that all outgoing data is taken; a handler that answers with data sets the count anew
    // in Reply.
    m_transferred = command.toDrive.size();
    const ScsiResult result = RunWithFaults();
    Log(result);
    return result;
}

ScsiResult Recorder::RunWithFaults()
{
    const uint8_t opcode = m_command.cdb[0];
    // Counted for each operation code apart, and before any check, so commands that fail or are
    // turned away count too.
    const std::optional<Fault> fault = m_folder.FindFault(opcode, ++m_commandCounts[opcode]);
    // Once gone, the drive stays gone for this object, even if its folder comes back.
    m_vanished = m_vanished || (fault && fault->kind == Fault::Kind::Vanish) || !IsFolder(m_folder.Path());
    if (m_vanished && m_failuresBeforeGone > 0) {
        --m_failuresBeforeGone;
        return {ScsiStatus::TransportError};
    }
    if (m_vanished)
        return {ScsiStatus::DeviceGone};
    // Unplugged while the command was under way, the host tells only that the command failed, and so it may tell of
    // the next few while it removes the drive.
    if (fault && fault->kind == Fault::Kind::Drop) {
        m_vanished = true;
        // With 2 later failures, this command and the next two end in a transport error, and the
        // one after that finds the device gone.
        m_failuresBeforeGone = fault->laterFailures;
        return {ScsiStatus::TransportError};
    }
    // A recovered error is told of a command that has been carried out.
    const bool recovered = fault && fault->kind == Fault::Kind::Sense && fault->sense.key == SenseKey::RecoveredError;
    if (fault && fault->kind == Fault::Kind::Sense && !recovered) {
        Undergo(fault->sense);
        return {ScsiStatus::CheckCondition, fault->sense};
    }

    LByteBuffer damaged;
    // Of the faults, only a flipped byte and a recovered error get this far. The host's data is
    // read-only, so the flip is made in a copy, which the handler then sees in its place.
    if (fault && !recovered && !m_command.toDrive.empty()) {
        damaged.assign(m_command.toDrive.begin(), m_command.toDrive.end());
        damaged.back() ^= 0x01;
        m_command.toDrive = damaged;
    }
    const ScsiSense sense = Run();
    // The copy dies with this function, while m_command lives on and is read by Log, so the span
    // must not be left pointing at it.
    if (!damaged.empty())
        m_command.toDrive = {};
    if (sense != kGood)
        return {ScsiStatus::CheckCondition, sense};
    if (recovered)
        return {ScsiStatus::CheckCondition, fault->sense, m_transferred};
    // Only a flipped byte is left here. It spoils the answer of a command that succeeded and is
    // still reported as good.
    if (fault && !m_command.fromDrive.empty())
        m_command.fromDrive.back() ^= 0x01;
    return {ScsiStatus::Good, {}, m_transferred};
}

// What befalls a drive that answers so.
void Recorder::Undergo(const ScsiSense& sense)
{
    constexpr uint8_t kReset = 0x29;
    // The stop outlasts this one answer: commands that need a medium keep failing until START STOP
    // UNIT starts the disc or another disc is loaded.
    if (sense == kInitializingCommandRequired)
        m_stopped = true;
    // Both a reset and a medium change lose the recording, but only a reset also puts the write
    // parameters back to their defaults.
    if (sense.key != SenseKey::UnitAttention || (sense.asc != kReset && sense != kMediumMayHaveChanged))
        return;
    // What was in the buffer is gone, and so is the recording that was under way.
    m_recording.reset();
    if (sense.asc == kReset)
        m_writeParameters = kDefaultWriteParameters;
}

// The order of the checks decides which error the host sees. An unknown or misshapen command is
// refused before the disc is looked at, so it uses up no pending sense. Pending senses come next,
// one for each command, and only then the disc, its spinning and whether it can be written.
ScsiSense Recorder::Run()
{
    const Operation* operation = FindOperation(m_command.cdb[0]);
    if (!operation)
        return kInvalidOpcode;
    if (m_command.cdb.size() != CommandLength(operation->opcode))
        return kInvalidFieldInCdb;

    NoticeDiscChange();
    // These report without taking the unit attention that is due (MMC-5 6.5.1, 6.6.1).
    constexpr uint8_t kAnswerMeanwhile[] = {kRequestSense, kGetConfiguration, kGetEventStatusNotification};
    if (!m_pending.empty() && std::ranges::find(kAnswerMeanwhile, operation->opcode) == std::end(kAnswerMeanwhile)) {
        const ScsiSense sense = m_pending.front();
        m_pending.pop_front();
        return sense;
    }
    if (operation->needs != Needs::Nothing && !m_disc) {
        // A stamp without a disc means that the media file names a kind that is not in the table.
        if (!m_discStamp.empty())
            return kIncompatibleMedium;
        return m_folder.IsTrayOpen() ? kNoMediumTrayOpen : kNoMediumTrayClosed;
    }
    if (operation->needs != Needs::Nothing && m_stopped)
        return kInitializingCommandRequired;
    if (operation->needs == Needs::WritableMedium && !CanWrite(m_disc->Kind()))
        return kCannotWriteMedium;
    return (this->*operation->run)();
}

// Opening the tray also counts as a change, since the description turns empty; the old disc is
// then dropped and nothing is queued. For a new disc the command that notices it already gets the
// first of the two senses, the next command gets the second, and the third goes through.
void Recorder::NoticeDiscChange()
{
    if (m_folder.DescribeLoadedDisc() == m_discStamp)
        return;
    LoadDisc();
    if (m_disc)
        m_pending = {kBecomingReady, kMediumMayHaveChanged};
}

void Recorder::LoadDisc()
{
    m_discStamp = m_folder.DescribeLoadedDisc();
    m_recording.reset();
    m_stopped = false;
    m_pending.clear();
    m_disc.reset();
    // The media file keeps its text while the tray is open, so the name alone does not prove that
    // a disc is loaded; the stamp must be there too.
    if (const MediumKind* kind = FindMediumKind(m_folder.ReadText(kMediaFile)); kind && !m_discStamp.empty())
        m_disc.emplace(m_folder, *kind);
}

// Reads m_command, so it must come after the run and before the next command. A line looks like
// "TEST UNIT READY: 00 00 00 00 00 00 -> 06/28/00". Parameters above 64 bytes are left out, which
// keeps recorded blocks from filling the log.
void Recorder::Log(const ScsiResult& result) const
{
    const Operation* operation = FindOperation(m_command.cdb[0]);
    std::string line = FormatString("%s:%s", operation ? operation->name : "UNKNOWN", Hex(m_command.cdb));
    if (!m_command.toDrive.empty() && m_command.toDrive.size() <= kLongestLoggedParameters)
        line += " +" + Hex(m_command.toDrive);
    if (result.status == ScsiStatus::CheckCondition)
        line += FormatString(" -> %02x/%02x/%02x", result.sense.key, result.sense.asc, result.sense.ascq);
    else if (!result)
        line += " -> gone";
    WriteAll(m_log.Get(), AsBytes(line + "\n"));
}

// The file names classes of media ("CD DVD BD") or single media, which commas or lines part ("CD-R, DVD+R DL"). A
// DVD-RW is one medium in either way of writing it.
bool Recorder::CanWrite(const MediumKind& kind) const
{
    if (kind.family == Family::ReadOnly)
        return false;
    if (!m_folder.Has(kWritesFile))
        return true;
    const std::string_view mediaClass = kind.IsCd() ? "CD" : kind.IsDvd() ? "DVD" : "BD";
    const std::string_view medium = kind.family == Family::RestrictedOverwrite ? "DVD-RW" : kind.name;
    std::string text = m_folder.ReadText(kWritesFile);
    std::ranges::replace(text, '\n', ',');
    for (const std::string_view item : Split(text, ',')) {
        const std::string_view name = Trim(item);
        // An item that is the full name of a kind admits that medium alone; any other is split
        // into classes. With "CD, DVD+R DL" a CD-R passes by its class and a DVD+R DL by its name,
        // but a DVD+R does not.
        if (FindMediumKind(name) ? name == medium : std::ranges::count(Split(name, ' '), mediaClass) > 0)
            return true;
    }
    return false;
}

// A big-endian number from the command block, at most four bytes wide. Run has checked the block's
// length, so a handler may use any offset within its own command.
uint32_t Recorder::Field(size_t offset, size_t size) const
{
    return uint32_t(ByteReader(m_command.cdb.subspan(offset)).BigEndian(size));
}

ScsiSense Recorder::Reply(const ByteWriter& answer, size_t allocationLength)
{
    // The length stated in the command must equal the buffer that the host supplies, or the two
    // sides would disagree on the transfer.
    if (allocationLength != m_command.fromDrive.size())
        return kInvalidFieldInCdb;
    // A long answer is cut and a short one is not padded: 18 bytes for an allocation of 8 transfer
    // 8, for one of 252 they transfer 18.
    m_transferred = std::min(allocationLength, answer.Size());
    std::copy_n(answer.Data().begin(), m_transferred, m_command.fromDrive.begin());
    return kGood;
}

// A command that returns at once leaves the drive working for the next two.
ScsiSense Recorder::Busy(bool immediate, ScsiSense meanwhile)
{
    if (immediate)
        m_pending = {meanwhile, meanwhile};
    return kGood;
}

// Shows the sense that is due without removing it, so polling with this command does not use up
// the wait.
ScsiSense Recorder::RequestSense()
{
    const ScsiSense sense = m_pending.empty() ? kGood : m_pending.front();
    ByteWriter out;
    out.U16Be(0x7000);
    out.U8(uint8_t(sense.key));
    out.Zeros(4);
    out.U8(10); // the bytes that follow
    out.Zeros(4);
    out.U8(sense.asc);
    out.U8(sense.ascq);
    out.U8(0);
    // The top bit marks the progress as valid. With two senses pending it is 0xFFFF / 3 = 0x5555,
    // with one 0xFFFF / 2 = 0x7FFF, so it grows as the queue drains.
    out.U24Be(sense.key == SenseKey::NotReady ? 0x800000 | 0xFFFF / (m_pending.size() + 1) : 0); // progress
    return Reply(out, Field(4, 1));
}

// Bit 1 of byte 4 chooses the tray and bit 0 the direction: 0 stops, 1 starts, 2 ejects, 3 loads.
// The lock holds back an eject only. Loading the same disc again still counts as a change, because
// the load command itself first notices the open tray.
ScsiSense Recorder::StartStopUnit()
{
    const bool moveTray = Field(4, 1) & 0x02;
    const bool eject = !(Field(4, 1) & 0x01);
    if (!moveTray) {
        m_stopped = eject;
        return kGood;
    }
    if (eject && m_folder.Has(kLockedMark))
        return kRemovalPrevented;
    return m_folder.SetTrayOpen(eject) ? kGood : kWriteError;
}

ScsiSense Recorder::PreventAllowRemoval()
{
    // The lock is a file in the folder, so it outlives this object.
    return m_folder.SetMark(kLockedMark, Field(4, 1) & 0x01) ? kGood : kWriteError;
}

// Checks the descriptor and keeps nothing of it, so the speed asked for has no effect.
ScsiSense Recorder::SetStreaming()
{
    constexpr size_t kDescriptorSize = 28;
    if (Field(9, 2) != kDescriptorSize || m_command.toDrive.size() != kDescriptorSize)
        return kParameterListLength;
    ByteReader in(m_command.toDrive.subspan(4));
    const uint32_t firstBlock = in.U32Be();
    const uint32_t lastBlock = in.U32Be();
    in.Skip(8); // reading
    const uint32_t kilobytes = in.U32Be();
    const uint32_t milliseconds = in.U32Be();
    return firstBlock <= lastBlock && kilobytes > 0 && milliseconds > 0 ? kGood : kInvalidParameter;
}

} // namespace tolvane::simulator
