/*
 * Empties or formats a disc so that a burn can start. Media that can be overwritten get zeros over
 * their first sectors, or over the whole capacity in a full erase, while other media are blanked
 * by the drive itself. MakeDiscWritable formats first if that is needed, leaves a blank disc
 * alone, and otherwise erases and examines the disc again.
 */
#include "burn/jobs/disc_eraser.h"

#include "burn/device/media_profiles.h"
#include "burn/device/mmc_actions.h"
#include "burn/fs/sector_source.h"

namespace tolvane {
namespace {

// Past the volume descriptors of ISO 9660, and the anchors that UDF keeps at sectors 256 and 512.
constexpr uint32_t kQuickEraseSectors = 1024;
constexpr uint32_t kSectorsPerStep = 512;

mmc::ProgressHandler ShowProgress(LTaskContext& task)
{
    return [&task](double fraction) { task.SetProgress(fraction); };
}

// An overwritable disc cannot be blanked: it counts as empty when no file system is left on it.
BurnErrorCode OverwriteWithZeros(ClaimedDrive& claim)
{
    DriveConnection& drive = claim.Connection();
    const uint32_t capacity = claim.State().capacity;
    // A quick erase of a disc with 700 sectors ends at 700 and takes two steps, of 512 and 188
    // sectors. A larger one ends at 1024.
    const uint32_t end = claim.Settings().fullErase ? capacity : std::min(capacity, kQuickEraseSectors);
    const LByteBuffer zeros(size_t{kSectorsPerStep} * kSectorSize);
    claim.NoteWriting();
    BurnErrorCode error;
    for (uint32_t sector = 0; sector < end && !error.Failed(); sector += kSectorsPerStep) {
        const ByteSpan step = ByteSpan(zeros).first(size_t{std::min(kSectorsPerStep, end - sector)} * kSectorSize);
        claim.Task().SetProgress(double(sector) / end);
        // Before the first write the disc is still as it was, so the cancel is a plain one. After
        // that, part of it has been overwritten.
        if (claim.Task().IsCancelled())
            error = sector > 0 ? CancelledMidway() : BurnErrorCode(BurnError::Cancelled);
        else if (!mmc::Write(drive, int32_t(sector), step, kSectorSize))
            error = drive.Failure(BurnError::EraseFailed);
    }
    // Flushed after a cancel or a failed write too. The first error is kept, since a later one
    // would hide the cause.
    if (!mmc::SynchronizeCache(drive) && !error.Failed())
        error = drive.Failure(BurnError::EraseFailed);
    drive.SetRecording(false);
    // Until the background format that the zeros started is stopped, a player may not read the disc as empty.
    if (BurnErrorCode stopped = claim.StopBackgroundFormat(); stopped.Failed() && !error.Failed())
        error = stopped;
    return error;
}

BurnErrorCode FormatDisc(ClaimedDrive& claim)
{
    claim.Task().SetStatusText("Formatting Disc");
    if (!mmc::Format(claim.Connection(), *claim.State().neededFormat, ShowProgress(claim.Task())))
        return claim.Connection().Failure(BurnError::FormatFailed);
    return {};
}

} // namespace

BurnErrorCode EraseDisc(ClaimedDrive& drive)
{
    const DriveState& state = drive.State();
    drive.Task().SetStatusText("Erasing Disc");
    // A disc that still needs its format gets no zeros here, and the call succeeds without
    // touching it.
    if (state.IsOverwritable())
        return state.neededFormat ? BurnErrorCode() : OverwriteWithZeros(drive);
    if (!mmc::Blank(drive.Connection(), drive.Settings().fullErase, ShowProgress(drive.Task())))
        return drive.Connection().Failure(BurnError::EraseFailed);
    return {};
}

BurnErrorCode MakeDiscWritable(ClaimedDrive& drive)
{
    if (drive.State().neededFormat)
        return FormatDisc(drive);
    if (drive.State().blank)
        return {};
    if (BurnErrorCode error = EraseDisc(drive); error.Failed())
        return error;
    // The state dates from before the erase, so only a new examination can tell whether the disc
    // is now blank.
    if (BurnErrorCode error = drive.Examine(); error.Failed())
        return error;
    return drive.State().blank ? BurnErrorCode() : BurnErrorCode(BurnError::EraseFailed, "the disc is still not empty");
}

} // namespace tolvane
