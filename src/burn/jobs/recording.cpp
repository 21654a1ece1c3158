#include "burn/jobs/recording.h"

#include "burn/device/cd_format.h"
#include "burn/fs/sector_source.h"
#include "burn/jobs/disc_eraser.h"

namespace tolvane {
namespace {

// Times on a CD end at 99:59:74.
constexpr uint64_t kLastCdSector = 100 * 60 * cd::kSectorsPerSecond - cd::kPregap - 1;

// A drive keeps back the run-out and a few more sectors at the end of a CD that is written Track-At-Once.
constexpr uint32_t kTrackAtOnceReserve = 5;

// Drives round the speeds that they report down by a few kB/s.
constexpr int kSpeedTolerance = 30;

double TotalBytes(const std::vector<SectorRun>& runs)
{
    double bytes = 0;
    for (const SectorRun& run : runs)
        bytes += double(run.count) * double(run.sectorSize);
    return bytes;
}

// The fastest of the drive's speeds that is shown as no more than the wanted multiple, or else its slowest.
int ChooseSpeed(const std::vector<int>& speeds, double multiple, int unit)
{
    if (speeds.empty())
        return int(std::min(multiple * unit, double{INT32_MAX}));
    const auto slowEnough = [&](int speed) {
        const int shown = (speed + kSpeedTolerance) / unit;
        return shown <= multiple;
    };
    const auto found = std::ranges::find_if(speeds, slowEnough);
    return found != speeds.end() ? *found : speeds.back();
}

} // namespace

BurnErrorCode CheckDiscForBurning(const ClaimedDrive& drive, CompilationType type, bool appending)
{
    const DriveState& state = drive.State();
    const std::string_view media = GetMediaTypeName(state.mediaType);
    // Many drives call any finalised disc a pressed one.
    if (!IsWritableMedia(state.mediaType))
        return {BurnError::DiscNotEmpty, media};
    if (!IsMediaCompatible(state.mediaType, type))
        return {BurnError::WrongDisc,
                FormatString("%s cannot be written on a %s", GetCompilationTypeName(type), media)};
    if (!state.capabilities.CanWrite(state.mediaType))
        return {BurnError::DriveCannotWrite, media};
    if (!state.blank && !appending && !(IsRewritableMedia(state.mediaType) && drive.Settings().eraseRewritable))
        return {BurnError::DiscNotEmpty, media};
    return {};
}

BurnErrorCode CheckSpace(const ClaimedDrive& drive, uint64_t endSector, bool atOnce)
{
    const DriveState& state = drive.State();
    if (state.IsCd() && !atOnce)
        endSector += kTrackAtOnceReserve;
    const bool overburns = state.IsCd() && atOnce && drive.Settings().overburn;
    if (endSector <= (overburns ? kLastCdSector : state.capacity))
        return {};
    return {BurnError::DiscTooSmall, FormatString("%u sectors are needed, the disc has %u", endSector, state.capacity)};
}

Recording::Recording(ClaimedDrive& drive, std::vector<SectorRun> runs, double progressScale)
    : m_claim(drive), m_drive(drive.Connection()), m_progressPerByte(progressScale / TotalBytes(runs)),
      m_readAhead(std::move(runs))
{}

Recording::~Recording()
{
    if (m_underWay) {
        // Below the step that ended, which stays named above it.
        m_claim.Task().SetStatusText("Waiting for the drive to stop", 1);
        mmc::SynchronizeCache(m_drive);
    }
    m_drive.SetRecording(false);
}

BurnErrorCode Recording::Prepare(bool appending)
{
    if (BurnErrorCode error = m_readAhead.WaitUntilFull(m_claim.Task()); error.Failed())
        return error;
    m_claim.NoteWriting();
    if (BurnErrorCode error = appending ? BurnErrorCode() : MakeDiscWritable(m_claim); error.Failed())
        return error;
    SetSpeed();
    m_claim.Task().SetProgress(0);
    return m_claim.Task().IsCancelled() ? BurnError::Cancelled : BurnError::None;
}

// A drive that refuses keeps the speed that it thinks best.
void Recording::SetSpeed()
{
    const DriveState& state = m_claim.State();
    const std::vector<int> speeds = mmc::GetWriteSpeeds(m_drive);
    std::optional<int> speed;
    if (const double multiple = m_claim.Settings().speed; multiple > 0)
        speed = ChooseSpeed(speeds, multiple, GetSpeedUnit(GetMediaTypeClass(state.mediaType)));
    else if (!speeds.empty() && !state.IsCd())
        speed = speeds.front();
    if (state.IsCd() || !speed || !mmc::SetStreaming(m_drive, *speed, state.capacity))
        mmc::SetCdSpeed(m_drive, speed);
}

BurnErrorCode Recording::SetWriteMode(mmc::WriteType type, mmc::TrackKind track, uint8_t audioControl)
{
    if (!mmc::SetWriteParameters(m_drive, {type, track, m_claim.Settings().bufferUnderRun, audioControl}))
        return m_drive.Failure(BurnError::WriteModeRefused);
    m_drive.SetRecording(true);
    return {};
}

BurnErrorCode Recording::SendCueSheet(std::span<const CueTrack> tracks, CueContent content, std::string_view catalogue)
{
    if (!mmc::SendCueSheet(m_drive, MakeCueSheet(tracks, content, catalogue))) {
        if (!m_drive.WasRefused())
            return m_drive.Failure(BurnError::WriteFailed);
        // Only an overburn asks for more than the disc states, and a drive that refuses that says no more than
        // that the sheet will not do.
        uint64_t end = 0;
        for (const CueTrack& track : tracks)
            end += track.pause + track.length;
        end -= std::min<uint64_t>(end, cd::kPregap);
        if (const uint32_t capacity = m_claim.State().capacity; end > capacity)
            return m_drive.Failure(
                BurnError::DiscTooSmall,
                FormatString("the drive does not write past the capacity that the disc states: %llu sectors are "
                             "needed, the disc has %u",
                             static_cast<unsigned long long>(end), capacity));
        return m_drive.Failure(BurnError::WriteModeRefused);
    }
    m_underWay = true;
    m_drive.SetRecording(true);
    m_address = -cd::kPregap;
    return {};
}

BurnErrorCode Recording::ReserveTrack(uint32_t sectors)
{
    if (!mmc::ReserveTrack(m_drive, sectors))
        return m_drive.Failure(BurnError::WriteFailed);
    m_underWay = true;
    m_drive.SetRecording(true);
    return {};
}

BurnErrorCode Recording::WriteRun()
{
    ReadAhead::Chunk chunk;
    while (!chunk.endsRun) {
        if (BurnErrorCode error = m_readAhead.Next(m_claim.Task(), chunk); error.Failed()) {
            if (error.Is(BurnError::Cancelled))
                return m_underWay ? CancelledMidway() : error;
            // A source that fails only as it is read, such as a file changed or cut meanwhile.
            if (m_drive.HasChangedDisc())
                error.Set(error.first.code, error.first.message + "; " + std::string(kPartlyWrittenText));
            return error;
        }
        m_underWay = true;
        if (const mmc::WriteOutcome write = mmc::Write(m_drive, m_address, chunk.bytes, chunk.sectorSize); !write)
            return WriteFailure(write.failedSector, chunk);
        if (m_verifier)
            m_verifier->Remember(m_address, chunk.sectorSize, chunk.bytes);
        m_address += int32_t(chunk.bytes.size() / chunk.sectorSize);
        m_progress += double(chunk.bytes.size()) * m_progressPerByte;
        m_claim.Task().SetProgress(std::min(m_progress, 1.0));
    }
    return {};
}

BurnErrorCode Recording::WriteFailure(int32_t failedSector, const ReadAhead::Chunk& chunk) const
{
    std::string where = FormatString("near sector %d", failedSector);
    // An overburn is refused as an address out of range (05/21/00), which names no reason.
    constexpr uint8_t kAscAddressOutOfRange = 0x21;
    const uint32_t capacity = m_claim.State().capacity;
    const int64_t end = int64_t{m_address} + int64_t(chunk.bytes.size() / chunk.sectorSize);
    if (m_drive.WasRefused() && m_drive.Sense().asc == kAscAddressOutOfRange && end > int64_t{capacity})
        where +=
            FormatString(": the drive does not write past the capacity that the disc states, %u sectors", capacity);
    return m_drive.Failure(BurnError::WriteFailed, where);
}

BurnErrorCode Recording::Flush()
{
    m_underWay = false;
    return mmc::SynchronizeCache(m_drive) ? BurnErrorCode() : m_drive.Failure(BurnError::WriteFailed);
}

BurnErrorCode Recording::CloseTrack(int number)
{
    // On a CD the flush has ended the track already, and some drives then object to closing it.
    if (mmc::Close(m_drive, mmc::CloseFunction::Track, number) || (m_claim.State().IsCd() && m_drive.WasRefused()))
        return {};
    return m_drive.Failure(BurnError::FinalizeFailed);
}

BurnErrorCode Recording::CloseSession(mmc::CloseFunction function)
{
    return mmc::Close(m_drive, function) ? BurnErrorCode() : m_drive.Failure(BurnError::FinalizeFailed);
}

} // namespace tolvane
