#include "burn/jobs/erase_job.h"

#include "burn/device/drive_thread.h"
#include "burn/device/mmc_queries.h"
#include "burn/jobs/disc_eraser.h"
#include "platform/media_watcher.h"

namespace tolvane {
namespace {

constexpr int kDiscPollMs = 250;

BurnErrorCode WaitForDisc(ClaimedDrive& drive)
{
    const DiskEventsPause pause;
    drive.Task().SetStatusText("Please insert a rewritable disc to erase");
    while (!drive.Task().WaitForStop(kDiscPollMs)) {
        // A drive that keeps media events is asked that alone until the disc is in.
        if (mmc::IsDiscPresent(drive.Connection()) == false)
            continue;
        if (BurnErrorCode error = drive.Examine(); error.IsNot(BurnError::NoDisc))
            return error;
    }
    return BurnError::Cancelled;
}

BurnErrorCode Erase(LTaskContext& task)
{
    const LDiskBurnSettings settings = LDiskBurnSettings::LoadDefault();
    ClaimedDrive drive(task, settings);
    BurnErrorCode error = drive.Claim();
    if (error.Is(BurnError::NoDisc))
        error = WaitForDisc(drive);

    // A disc whose last burn broke off may be unreadable, and erasing is the way to mend it.
    const MediaType media = drive.State().mediaType;
    if (error.Failed() &&
        !(error.Is(BurnError::DiscUnreadable) && (media == MediaType::CdRw || media == MediaType::DvdRw)))
        return error;
    if (!IsRewritableMedia(media))
        return {BurnError::NotErasable, GetMediaTypeName(media)};
    if (!drive.State().capabilities.CanWrite(media))
        return {BurnError::DriveCannotWrite, GetMediaTypeName(media)};
    return task.IsCancelled() ? BurnError::Cancelled : EraseDisc(drive);
}

} // namespace

TaskResult WaitMediaAndErase(LTaskContext& task, BurnErrorCode& error)
{
    error = RunOnDriveThread(task, Erase);
    if (!error.Failed())
        task.SetProgress(1);
    return ToTaskResult(error);
}

} // namespace tolvane
