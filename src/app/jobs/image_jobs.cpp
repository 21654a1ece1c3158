// The jobs between discs and image files.
#include "app/compilation/image_prompts.h"
#include "app/dialogs/burn_dialog.h"
#include "app/dialogs/select_drive_dialog.h"
#include "app/jobs/disc_jobs.h"
#include "app/jobs/job_steps.h"
#include "burn/fs/disc_image_reader.h"
#include "burn/jobs/data_disc_job.h"
#include "burn/jobs/disc_file_job.h"

namespace tolvane {
namespace {

constexpr std::string_view kBlankSourceText = "The source disc is blank so an ISO image cannot be created";
constexpr std::string_view kImageCreatedText = "The image file has been successfully created.";

// Sets `outputImage` when the user chooses "Image File".
bool AskForTarget(Messages& messages, LDiskBurnSettings& settings, const std::string& image, std::string& outputImage)
{
    const std::string label = LDiscImageReader(image).GetVolumeLabel();
    BurnRequest request{
        .type = CompilationType::IsoDisc, .titlePrefix = "Burn Target", .label = label.empty() ? "NoName" : label};
    // The dialog works on `settings`, so the drive is looked at only after it has closed.
    if (!RunBurnDialog(messages, settings, request))
        return false;
    // For a real drive `outputImage` stays empty, which is how WriteIsoImage tells a burn from an
    // image file. An image whose size cannot be read asks for 0 bytes of space.
    return settings.drive != kImageFileDrive ||
           AskImageFileWithSpace(messages, kImagePanelTitle, outputImage, GetFileSize(image).value_or(0));
}

} // namespace

// Leaving the question for an image unanswered ends the job as cancelled, with no report.
BurnErrorCode DiscJobs::BurnIsoImage(const std::string& image, const std::string& outputImage)
{
    Messages& messages = m_host.GetMessages();
    const std::string path = image.empty() ? AskImageToBurn(messages) : image;
    if (path.empty())
        return BurnError::Cancelled;
    return ReportOutcome(messages, WriteIsoImage("Write ISO Image", path, outputImage),
                         "The image file has been successfully written.", CompilationType::IsoDisc);
}

BurnErrorCode DiscJobs::WriteIsoImage(std::string_view title, const std::string& image, std::string outputImage)
{
    Messages& messages = m_host.GetMessages();
    LDiskBurnSettings& settings = m_host.GetBurnSettings();
    // Made before the dialog can change the drive, since it remembers the drive at this moment. It
    // lives until the function returns, so the choices still hold while the copies are written.
    const SingleBurnChoices choices(settings);
    if (outputImage.empty() && !messages.IsQuiet() && !AskForTarget(messages, settings, image, outputImage))
        return BurnError::Cancelled;

    // Each copy gets a new job, so an error recorded for one cannot carry over to the next. The
    // tree is empty because the data comes from the source image.
    const auto writeCopy = [&] {
        const LAbstractFileSystem noTree;
        DataDiscBurnJob job(noTree, outputImage, CompilationType::IsoDisc);
        job.SetSourceIso(image);
        return RunJob(messages, title, kCancelBurnQuestion, WriteDataDisc, job);
    };
    if (outputImage.empty())
        return WriteCopies(messages, settings, writeCopy);
    // Checked before the job starts, as writing to the file that is being read would destroy the
    // source. An image file is written once, whatever number of copies is set.
    const BurnErrorCode error = CheckNotSource(outputImage, image);
    return error.Failed() ? error : writeCopy();
}

BurnErrorCode DiscJobs::CreateIsoFromDisc(const std::string& path)
{
    constexpr std::string_view kTitle = "Create ISO Image";
    const std::optional<DiscInfo> source = ChooseSourceDisc(
        {}, {kBlankSourceText, "The disc in the drive is copyrighted, an ISO image cannot be created"});
    // ReadSourceDisc has told the user why a disc is refused, so this returns without a report of
    // its own.
    if (!source)
        return BurnError::Cancelled;

    Messages& messages = m_host.GetMessages();
    DiscFileJob job(path.empty() ? "newiso.iso" : path);
    // A path given by the caller skips both the question and the reading of the disc's size.
    // Otherwise the job starts out with "newiso.iso", and the answer replaces it in the job
    // itself.
    if (path.empty() && !AskImageFileWithSpace(messages, kTitle, job.outputPath, ReadUsedBytes()))
        return BurnError::Cancelled;
    BurnErrorCode outcome = RunJob(messages, kTitle, "", SaveDiscAsIsoImage, job);
    // The job still counts as a success; the entry only adds a remark. With a data track and three
    // audio tracks it ends in "it leaves out 3 audio tracks".
    if (!outcome.Failed() && source->hasDataTrack && source->audioTrackCount > 0)
        outcome.further.push_back({BurnError::MusicLeftOut,
                                   "the image holds the data track alone; it leaves out " + NameAudioTracks(*source)});
    return ReportOutcome(messages, outcome, kImageCreatedText, CompilationType::IsoDisc);
}

BurnErrorCode DiscJobs::CreateBootSectorFile()
{
    constexpr uint64_t kUsualBootImageBytes = 16384;
    Messages& messages = m_host.GetMessages();
    std::string path;
    // No text is given for a copy-protected disc, so one is accepted here, unlike in
    // CreateIsoFromDisc. The boot image has not been read yet, so the space is asked for by a
    // usual size.
    if (!ChooseSourceDisc({}, {.blank = kBlankSourceText}) ||
        !AskImageFileWithSpace(messages, "Boot Sector File", path, kUsualBootImageBytes))
        return BurnError::Cancelled;
    return ReportOutcome(messages, SaveBootSectors(messages, path), kImageCreatedText, CompilationType::IsoDisc);
}

std::optional<DiscInfo> DiscJobs::ChooseSourceDisc(std::string_view pickerTitle, const SourceRefusals& refusals)
{
    Messages& messages = m_host.GetMessages();
    if (!messages.IsQuiet() && !RunSelectDriveDialog(messages, DriveRole::Source, pickerTitle))
        return std::nullopt;
    LDiskBurnSettings& settings = m_host.GetBurnSettings();
    // Loaded after the picker has closed and before the tray is touched, so that the tray and the
    // reading below use the drive that is stored.
    settings.Load();
    LoadDisc(settings);
    return ReadSourceDisc(messages, settings.drive, refusals);
}

// The "target" is whatever disc the selected drive holds, here the source, so ChooseSourceDisc has
// to come first. The count is widened before multiplying: 2,300,000 sectors of 2048 bytes are
// 4,710,400,000 bytes, more than 32 bits can hold.
uint64_t DiscJobs::ReadUsedBytes()
{
    m_host.ReadTargetDisc();
    return uint64_t{m_host.GetTargetDisc().space.used} * kSectorSize;
}

} // namespace tolvane
