/*
 * Reads the disc in the selected drive into a file, either whole or only its boot image. Both
 * entry points go through Run, which works on the drive thread, keeps the outcome in the job and
 * turns it into a task result. SaveFromDisc claims the drive, finds out how much data there is and
 * hands the sectors to the image file writer, so a disc that fails these checks never reaches the
 * output path.
 */
#include "burn/jobs/disc_file_job.h"

#include "burn/device/disc_sectors.h"
#include "burn/device/drive_thread.h"
#include "burn/jobs/claimed_drive.h"
#include "burn/jobs/image_file_writer.h"

namespace tolvane {
namespace {

enum class Wanted { WholeDisc, BootImage };

BurnErrorCode SaveFromDisc(LTaskContext& task, Wanted wanted, const std::string& path)
{
    const LDiskBurnSettings settings = LDiskBurnSettings::LoadDefault();
    ClaimedDrive drive(task, settings);
    if (BurnErrorCode error = drive.Claim(); error.Failed())
        return error;
    // The state can be relied on only after a successful claim. Copy protection stops a whole
    // image, not the boot image.
    if (wanted == Wanted::WholeDisc && drive.State().copyProtected)
        return BurnError::CopyProtected;

    task.SetStatusText(wanted == Wanted::WholeDisc ? "Saving ISO Image" : "Extracting Boot Sectors");
    DiscSectors disc(drive.Connection(), drive.State());
    // Asked before the size is judged, so that a cancel is not reported as an empty or unreadable
    // disc.
    if (task.IsCancelled())
        return BurnError::Cancelled;
    if (disc.SectorCount() == 0)
        return BurnError::NoDataOnDisc;
    // A volume that told its size failed in one of its sectors, which the read names.
    if (BurnErrorCode unknown = disc.SizeUnknownBecause(); unknown.Failed()) {
        if (unknown.Is(BurnError::DiscUnreadable) && !disc.VolumeWasRead())
            unknown.first.message = "its file system cannot be read, so how much of the disc it fills is not known";
        return unknown;
    }
    return wanted == Wanted::WholeDisc ? WriteImageFile(task, disc, path) : WriteBootImageFile(task, disc, path);
}

TaskResult Run(LTaskContext& task, Wanted wanted, DiscFileJob& job)
{
    job.error = RunOnDriveThread(task, [&](LTaskContext& work) { return SaveFromDisc(work, wanted, job.outputPath); });
    return ToTaskResult(job.error);
}

} // namespace

TaskResult SaveDiscAsIsoImage(LTaskContext& task, DiscFileJob& job)
{
    return Run(task, Wanted::WholeDisc, job);
}

TaskResult ExtractBootSectors(LTaskContext& task, DiscFileJob& job)
{
    return Run(task, Wanted::BootImage, job);
}

} // namespace tolvane
