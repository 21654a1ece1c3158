#include "burn/device/drive_state.h"

#include "burn/device/disc_sectors.h"

namespace tolvane {
namespace {

using DiscStatus = mmc::DiscInformation::Status;

constexpr uint32_t kDvdRwCapacity = 2'298'496;

// MMC-5 6.4.3.3.
constexpr uint8_t kFullFormat = 0x00;
constexpr uint8_t kDvdPlusRwFormat = 0x26;

// Holds the boot sector, super block or volume descriptors of any file system.
constexpr uint32_t kSignatureSectors = 64;

std::optional<mmc::FormatDescriptor> FindFormat(const mmc::FormatCapacities& capacities, uint8_t type)
{
    const auto found = std::ranges::find(capacities.formats, type, &mmc::FormatDescriptor::type);
    return found != capacities.formats.end() ? std::optional(*found) : std::nullopt;
}

bool ReadFormatState(DriveConnection& drive, const mmc::DiscInformation& information, DriveState& state)
{
    if (!state.capabilities.CanWrite(state.mediaType)) {
        const std::optional<uint32_t> sectors = mmc::ReadCapacity(drive);
        state.capacity = sectors.value_or(0);
        return sectors.has_value();
    }
    const std::optional<mmc::FormatCapacities> capacities = mmc::ReadFormatCapacities(drive);
    if (!capacities)
        return false;
    const bool plusRw = state.method == RecordingMethod::DvdPlusRw;
    if (plusRw ? !information.backgroundFormatStarted : !capacities->formatted) {
        const uint8_t type = plusRw ? kDvdPlusRwFormat : kFullFormat;
        state.neededFormat = FindFormat(*capacities, type).value_or(mmc::FormatDescriptor{capacities->sectors, type});
    }
    state.capacity = state.neededFormat ? state.neededFormat->sectors : capacities->sectors;
    return true;
}

BurnErrorCode ExamineOverwritable(DriveConnection& drive, const mmc::DiscInformation& information, DriveState& state)
{
    if (!ReadFormatState(drive, information, state))
        return drive.Failure(BurnError::DiscUnreadable);
    if (state.neededFormat) {
        state.blank = true;
        return {};
    }

    // Sectors that were never written read as zeros, or not at all.
    LByteBuffer start(size_t{std::min(kSignatureSectors, state.capacity)} * kSectorSize);
    if (ReadDataTried(drive, 0, start))
        state.blank = AsText(start).find_first_not_of('\0') == std::string_view::npos;
    else if (BurnErrorCode error = drive.Failure(BurnError::DiscUnreadable); error.Is(BurnError::DriveGone))
        return error;
    else
        state.blank = drive.Sense().key == SenseKey::BlankCheck;
    if (!state.blank) {
        state.tracks = {{.data = true, .size = state.capacity}};
        state.used = DiscSectors(drive, state).SectorCount();
    }
    return {};
}

// The table of contents exists once a session is closed. The tracks of an open one must be asked for one by one.
BurnErrorCode ReadTracks(DriveConnection& drive, const mmc::DiscInformation& information, DriveState& state)
{
    const bool sessionClosed = information.status != DiscStatus::Incomplete || information.sessionCount > 1;
    if (auto toc = state.IsCd() && sessionClosed ? mmc::ReadToc(drive) : std::nullopt) {
        state.tracks = std::move(*toc);
        return {};
    }
    for (int number = 1; number <= information.lastTrack; ++number) {
        std::optional<mmc::TrackInformation> track = mmc::ReadTrackInformation(drive, number);
        if (!track && drive.WasRefused())
            break;
        if (!track)
            return drive.Failure(BurnError::DiscUnreadable);
        if (track->nextWritable)
            track->size = *track->nextWritable - std::min(*track->nextWritable, track->start);
        track->data = track->data || !state.IsCd();
        if (!track->blank && track->size > 0)
            state.tracks.push_back(*track);
    }
    if (state.tracks.empty() && information.status != DiscStatus::Incomplete) {
        const std::optional<uint32_t> sectors = mmc::ReadCapacity(drive);
        if (!sectors)
            return drive.Failure(BurnError::DiscUnreadable);
        state.tracks = {{.data = true, .size = *sectors}};
    }
    return {};
}

BurnErrorCode ReadFreeSpace(DriveConnection& drive, const mmc::DiscInformation& information, DriveState& state)
{
    std::optional<mmc::TrackInformation> open = mmc::ReadTrackInformation(drive, information.lastTrack);
    if (!open && drive.WasRefused())
        open = mmc::ReadTrackInformation(drive, mmc::kInvisibleTrack);
    if (!open)
        return drive.Failure(BurnError::DiscUnreadable);
    state.capacity = (state.blank ? 0 : open->nextWritable.value_or(state.used)) + open->freeSectors;
    state.takesMoreAudio = state.IsCd() && !state.tracks.empty() && information.sessionCount == 1 && open->blank &&
                           open->nextWritable && std::ranges::none_of(state.tracks, &mmc::TrackInformation::data);
    return {};
}

// What the disc holds in all, which its tracks do not tell once it is closed.
void ReadWholeCapacity(DriveConnection& drive, DriveState& state)
{
    if (state.method == RecordingMethod::Cd) {
        if (const std::optional<mmc::Atip> atip = AskAtip(drive)) {
            state.capacity = atip->lastLeadOutStart;
            state.leadInStart = atip->leadInStart;
        }
    } else if (state.mediaType == MediaType::DvdRw && !state.blank) {
        const auto format = FindFormat(mmc::ReadFormatCapacities(drive).value_or(mmc::FormatCapacities()), kFullFormat);
        state.capacity = format ? format->sectors : kDvdRwCapacity;
    }
    state.capacity = std::max(state.capacity, state.used);
}

BurnErrorCode ExamineSequential(DriveConnection& drive, const mmc::DiscInformation& information, DriveState& state)
{
    if (!state.blank) {
        if (BurnErrorCode error = ReadTracks(drive, information, state); error.Failed())
            return error;
        state.used = state.tracks.empty() ? 0 : state.tracks.back().End();
    }
    if (state.blank || information.status == DiscStatus::Incomplete) {
        if (BurnErrorCode error = ReadFreeSpace(drive, information, state); error.Failed())
            return error;
    }
    ReadWholeCapacity(drive, state);
    return {};
}

BurnErrorCode ExamineDisc(DriveConnection& drive, const mmc::Configuration& configuration, DriveState& state)
{
    // A drive that only reads need not know this command.
    std::optional<mmc::DiscInformation> information = mmc::ReadDiscInformation(drive);
    if (!information && drive.WasRefused() && !state.capabilities.CanWrite(state.mediaType))
        information.emplace();
    if (!information)
        return drive.Failure(BurnError::DiscUnreadable);
    if (state.IsOverwritable())
        return ExamineOverwritable(drive, *information, state);

    state.blank = information->status == DiscStatus::Empty;
    state.copyProtected = (state.mediaType == MediaType::DvdRom && mmc::HasDvdCopyProtection(drive)) ||
                          (state.mediaType == MediaType::BdRom && configuration.IsCurrent(mmc::Feature::Aacs));
    return ExamineSequential(drive, *information, state);
}

// A drive without MECHANISM STATUS may still tell it in the sense of TEST UNIT READY (MMC-5 annex F).
std::optional<bool> FindTrayState(DriveConnection& drive, bool ready)
{
    constexpr uint8_t kAscNoMedium = 0x3A;
    constexpr uint8_t kTrayClosed = 0x01;
    constexpr uint8_t kTrayOpen = 0x02;
    const ScsiSense why = drive.Sense();
    if (const std::optional<bool> open = mmc::IsTrayOpen(drive))
        return open;
    if (ready)
        return false;
    if (why.key != SenseKey::NotReady || why.asc != kAscNoMedium || (why.ascq != kTrayClosed && why.ascq != kTrayOpen))
        return std::nullopt;
    return why.ascq == kTrayOpen;
}

// A drive from before GET CONFIGURATION has no profiles, so the disc has to tell what it is.
uint16_t FindProfileOfDisc(DriveConnection& drive)
{
    if (const std::optional<mmc::DvdPhysicalFormat> dvd = mmc::ReadDvdPhysicalFormat(drive))
        return GetProfileOfDvd(*dvd);
    const std::optional<mmc::DiscInformation> information = mmc::ReadDiscInformation(drive);
    const bool erasable = information && information->erasable;
    const bool open = information && information->status != DiscStatus::Complete;
    return GetProfileOfCd(erasable, open || mmc::ReadAtip(drive).has_value());
}

} // namespace

// A read of the ATIP that fails is tried again, as the reads of music are: without it, a burn knows neither where
// the lead-in begins, which CD-TEXT needs, nor what the disc holds. A drive that refuses it has none to give.
std::optional<mmc::Atip> AskAtip(DriveConnection& drive)
{
    std::optional<mmc::Atip> atip;
    for (int attempt = 0; attempt < kReadAttempts && !atip; ++attempt) {
        atip = mmc::ReadAtip(drive);
        if (!atip && !drive.MayReadOnRetry())
            break;
    }
    return atip;
}

BurnErrorCode ReadDriveState(DriveConnection& drive, DriveState& state)
{
    state = {};
    // The current profile is only known once the disc has spun up.
    const bool ready = mmc::TestUnitReady(drive);
    BurnErrorCode notReady = ready ? BurnErrorCode() : drive.Failure(BurnError::DiscUnreadable);
    state.trayOpen = FindTrayState(drive, ready);
    if (notReady.Is(BurnError::NoDisc) && state.trayOpen == true)
        notReady.first.message = "the tray is open";
    // Only a drive from before GET CONFIGURATION does not know the command (05/20/00). One that refuses it otherwise
    // has been asked once more before it counts as such a drive.
    constexpr uint8_t kAscInvalidOpcode = 0x20;
    std::optional<mmc::Configuration> configuration = mmc::GetConfiguration(drive);
    if (!configuration && drive.WasRefused() && drive.Sense().asc != kAscInvalidOpcode)
        configuration = mmc::GetConfiguration(drive);
    const bool hasNoFeatures = !configuration && drive.WasRefused();
    if (configuration)
        state.capabilities = GetDriveCapabilities(*configuration);
    else if (hasNoFeatures)
        state.capabilities = GetDriveCapabilities(mmc::ReadWritableMedia(drive).value_or(mmc::WritableMedia()));
    if (notReady.Failed())
        return notReady;
    if (!configuration && !hasNoFeatures)
        return drive.Failure(BurnError::DiscUnreadable);

    const uint16_t profile = configuration ? configuration->currentProfile : FindProfileOfDisc(drive);
    const std::optional<MediaType> type = GetMediaTypeOfProfile(profile);
    if (!type)
        return BurnError::DiscUnreadable;
    state.mediaType = *type;
    state.method = GetRecordingMethodOfProfile(profile);
    return ExamineDisc(drive, configuration.value_or(mmc::Configuration()), state);
}

} // namespace tolvane
