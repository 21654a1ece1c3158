#include "burn/jobs/data_disc_job.h"

#include "base/thread.h"
#include "burn/device/burn_settings.h"
#include "burn/fs/disc_image.h"
#include "burn/fs/volume_size.h"
#include "burn/jobs/image_burner.h"
#include "burn/jobs/image_file_writer.h"

namespace tolvane {
namespace {

// On a thread of its own, so that the task stays live while sources on a slow disk are examined.
OpenedSectorSource GenerateImage(LTaskContext& task, const DataDiscBurnJob& job, const LDiskBurnSettings& settings)
{
    DiscImageOptions options{.type = job.type};
    if (settings.bootable)
        options.bootImagePath = settings.bootableSectors;

    task.SetStatusText("Generating file system");
    OpenedSectorSource image;
    LThread generator("image generator");
    if (!generator.Start([&](LThread& thread) { image = LayOutDiscImage(thread, job.fileSystem, options); }))
        return {.error = {BurnError::OutOfResources, generator.GetStartFailure()}};
    if (task.WaitForSignal(generator.FinishedSignal()) != WaitResult::Ready)
        return {.error = BurnError::Cancelled};
    generator.Join();
    return image;
}

// A file that ends before its volume does has been cut short, as by a download that broke off. A file without a volume
// that we know, such as a cue sheet or the tracks of an audio CD, would make a disc that no computer can read.
BurnErrorCode CheckImageIsWhole(SectorSource& image, const std::string& path)
{
    if (!HasVolumeDescriptors(image))
        return MakeFileError(BurnError::ImageUnreadable, path,
                             "it holds neither an ISO 9660 nor a UDF file system, so it is no image of a data disc");
    const std::optional<uint32_t> volumeSize = FindVolumeSize(image);
    if (volumeSize && *volumeSize > image.SectorCount())
        return MakeFileError(BurnError::ImageUnreadable, path, "the image file ends before its volume does");
    return {};
}

BurnErrorCode Write(LTaskContext& task, DataDiscBurnJob& job)
{
    const LDiskBurnSettings settings = LDiskBurnSettings::LoadDefault();
    const OpenedSectorSource image =
        job.sourceIso.empty() ? GenerateImage(task, job, settings) : OpenImageFile(job.sourceIso);
    if (!image.source)
        return image.error;
    if (BurnErrorCode error = job.sourceIso.empty() ? BurnErrorCode() : CheckImageIsWhole(*image.source, job.sourceIso);
        error.Failed())
        return error;
    if (job.outputPath.empty())
        return BurnImageToDrive(task, *image.source, job.type, settings, &job.overburn);
    task.SetStatusText("Writing image file");
    return WriteImageFile(task, *image.source, job.outputPath);
}

} // namespace

TaskResult WriteDataDisc(LTaskContext& task, DataDiscBurnJob& job)
{
    job.error = Write(task, job);
    return ToTaskResult(job.error);
}

} // namespace tolvane
