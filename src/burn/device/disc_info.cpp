/*
 * Opens a drive, reads the state of its disc and turns it into a record for display or into the
 * space on the disc. The full record is filled on the drive thread and takes in the CD-TEXT when
 * there are audio tracks; the getters then look texts up in that record without asking the drive
 * again. A missing disc is a plain answer for the record, but an error for the question about
 * space.
 */
#include "burn/device/disc_info.h"

#include "burn/device/drive_state.h"
#include "burn/device/drive_thread.h"

namespace tolvane {
namespace {

// Entry 0 is the album. The list ends at the last entry that had a text, so a track of the disc
// may lie beyond it and gets empty texts.
CdTextEntry FindEntry(const std::vector<CdText>& texts, int track, uint8_t language)
{
    const auto text = std::ranges::find(texts, language, &CdText::language);
    if (text == texts.end() || track < 0 || size_t(track) >= text->entries.size())
        return {};
    return text->entries[track];
}

// A READ TOC of the CD-TEXT that fails is tried again, as the other reads of a disc are. Nothing when it keeps failing.
std::optional<LByteBuffer> ReadCdText(DriveConnection& drive)
{
    for (int attempt = 1;; ++attempt) {
        std::optional<LByteBuffer> packs = mmc::ReadCdTextPacks(drive);
        // A drive that refuses the command gives an empty buffer, which decodes to no texts, so
        // the caller sees a disc without CD-TEXT and not a failed read.
        if (packs || drive.WasRefused())
            return packs.value_or(LByteBuffer());
        if (attempt == kReadAttempts || !drive.MayReadOnRetry())
            return std::nullopt;
    }
}

BurnErrorCode ReadDiscInfo(LTaskContext& task, DiscInfo& info)
{
    DriveConnection drive(task);
    if (BurnErrorCode error = drive.Open(info.driveIndex, DriveAccess::Shared); error.Failed())
        return error;
    DriveState state;
    // With no disc the record keeps its cleared values, whose media type is NoDisc, and the query
    // succeeds.
    if (BurnErrorCode error = ReadDriveState(drive, state); error.Failed())
        return error.Is(BurnError::NoDisc) ? BurnErrorCode() : error;

    info.mediaType = state.mediaType;
    info.trackCount = int(state.tracks.size());
    info.hasDataTrack = std::ranges::any_of(state.tracks, &mmc::TrackInformation::data);
    info.audioTrackCount = int(std::ranges::count(state.tracks, false, &mmc::TrackInformation::data));
    info.copyProtected = state.copyProtected;
    info.blank = state.blank;
    if (info.audioTrackCount > 0) {
        if (const std::optional<LByteBuffer> packs = ReadCdText(drive)) {
            info.cdText = DecodeCdText(*packs);
        } else {
            info.cdTextUnread = drive.Failure(BurnError::DiscUnreadable);
            // An unreadable CD-TEXT or a drive that is not ready costs only the texts, and the
            // rest of the record stays good. Any other cause, such as a cancelled task, a drive
            // that has gone or a disc taken out, ends the query.
            if (info.cdTextUnread.IsNot(BurnError::DiscUnreadable) && info.cdTextUnread.IsNot(BurnError::DriveNotReady))
                return info.cdTextUnread;
        }
    }
    if (const std::optional<OpticalDrive> device = CopyBurnerDeviceByIndex(info.driveIndex))
        info.volumePath = GetMountedVolumePath(*device);
    return {};
}

BurnErrorCode ReadMediaSpace(LTaskContext& task, MediaSpace& space)
{
    DriveConnection drive(task);
    if (BurnErrorCode error = drive.Open(LDiskBurnSettings::LoadDefault().drive, DriveAccess::Shared); error.Failed())
        return error.Is(BurnError::NoDriveSelected)
                   ? error
                   : BurnErrorCode{BurnError::DriveGone, "its disc was not written to"};
    DriveState state;
    // Callers are not told of DriveNotReady; to them the disc could not be read.
    if (BurnErrorCode error = ReadDriveState(drive, state); error.Failed())
        return error.Is(BurnError::DriveNotReady) ? BurnError::DiscUnreadable : error;
    // Filled in before the outcome is chosen, so that AlreadyBurned comes with its figures.
    space = {state.mediaType, state.capacity, state.used};
    return state.blank || state.takesMoreAudio ? BurnError::None : BurnError::AlreadyBurned;
}

} // namespace

BurnErrorCode GetSelectedDriveMediaSpace(LTaskContext& task, MediaSpace& space)
{
    // After a failure the caller finds NoDisc and zeros, not the figures of an earlier disc.
    space = {};
    BurnErrorCode outcome = ReadMediaSpace(task, space);
    // The jobs tell the step that their drive went away in; this look at the disc is a step of its own.
    if (outcome.Is(BurnError::DriveGone))
        outcome.first.message = FormatString("it went away during \"Getting Disc details\"; %s", outcome.first.message);
    return outcome;
}

std::vector<uint8_t> DiscInfo::GetCdTextLanguages() const
{
    std::vector<uint8_t> languages;
    for (const CdText& text : cdText)
        languages.push_back(text.language);
    return languages;
}

std::string DiscInfo::GetCdTextAlbumTitle(uint8_t language) const
{
    return GetCdTextTrackTitle(0, language);
}

std::string DiscInfo::GetCdTextAlbumPerformer(uint8_t language) const
{
    return GetCdTextTrackPerformer(0, language);
}

std::string DiscInfo::GetCdTextTrackTitle(int track, uint8_t language) const
{
    return FindEntry(cdText, track, language).title;
}

std::string DiscInfo::GetCdTextTrackPerformer(int track, uint8_t language) const
{
    return FindEntry(cdText, track, language).performer;
}

std::string DiscInfo::GetCdTextGenre() const
{
    // The first language that the disc holds speaks for all of them.
    return cdText.empty() ? std::string() : cdText.front().genre;
}

TaskResult GetDiscTrackInfo(LTaskContext& task, DiscInfo& info)
{
    // Drops what an earlier query left, errors included, and keeps only the drive.
    info.Clear(info.driveIndex);
    if (info.driveIndex == kImageFileDrive)
        return TaskResult::Done;
    info.error = RunOnDriveThread(task, [&info](LTaskContext& query) {
        query.SetStatusText("Getting track information"); // the step that a drive going away is told in
        return ReadDiscInfo(query, info);
    });
    return ToTaskResult(info.error);
}

} // namespace tolvane
