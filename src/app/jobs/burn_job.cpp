// Burning the compilation: the checks, the choice of a target and the copies. DiscWriter does the writing.
#include "app/app_settings.h"
#include "app/compilation/image_prompts.h"
#include "app/dialogs/burn_dialog.h"
#include "app/dialogs/select_drive_dialog.h"
#include "app/dialogs/volume_label.h"
#include "app/jobs/disc_jobs.h"
#include "app/jobs/disc_writer.h"
#include "app/jobs/job_steps.h"
#include "base/path.h"
#include "burn/device/burner_list.h"
#include "services/usage/usage_stats.h"

namespace tolvane {
namespace {

std::unique_ptr<DiscWriter> MakeWriter(DiscJobHost& host)
{
    const CompilationType type = host.GetCompilation().Type();
    if (type == CompilationType::AudioCd)
        return MakeAudioCdWriter(host);
    if (IsMp3Disc(type))
        return MakeMp3DiscWriter(host);
    return GetDiscKind(type) == DiscKind::Video ? MakeVideoDiscWriter(host) : MakeDataDiscWriter(host);
}

Question MakeOverCapacityQuestion(CompilationType type)
{
    const auto question = [](std::string title, const std::string& warning) {
        return Question{.text = warning + " might fail if you continue.\n\nWould you like to continue?",
                        .title = std::move(title),
                        .buttons = {"Continue", "Cancel"},
                        .escape = Answer::Second};
    };
    switch (type) {
    case CompilationType::AudioCd:
        return question("Audio Duration Is Too Long.",
                        "The total duration of audios exceeds CD disc capacity.\nBurning audio CD");
    case CompilationType::VideoDvd:
        return question("Video Duration Is Too Long.",
                        "The total duration of videos exceeds DVD disc capacity.\nBurning video DVD");
    case CompilationType::VideoBluRay:
        return question("Video Duration Is Too Long.",
                        "The total duration of videos exceeds Blu-ray disc capacity.\nBurning video Blu-ray disc");
    default:
        return question("Disc Capacity Exceeded", "The data size exceeds disc capacity.\nBurning disc");
    }
}

// Only a file of the output's name or size is worth a look at the disk.
BurnErrorCode CheckNotInTree(const std::string& output, std::string_view name, uint64_t size,
                             const LFileSystemNode& folder)
{
    for (const auto& child : folder.Children()) {
        BurnErrorCode error;
        if (child->IsDirectory())
            error = CheckNotInTree(output, name, size, *child);
        else if (child->Size() == size || child->SourcePath().ends_with(name))
            error = CheckNotSource(output, child->SourcePath());
        if (error.Failed())
            return error;
    }
    return {};
}

class BurnJob {
public:
    BurnJob(DiscJobHost& host, const std::string& imagePath)
        : m_host(host), m_messages(host.GetMessages()), m_compilation(host.GetCompilation()),
          m_settings(host.GetBurnSettings()), m_type(m_compilation.Type()), m_writer(MakeWriter(host)),
          m_imagePath(imagePath), m_asksForTarget(imagePath.empty() && !m_messages.IsQuiet())
    {
        // A named image is the target whatever drive is selected, so the figures are a file's, not those of the disc
        // in that drive. The caller's SingleBurnChoices gives the drive back afterwards.
        if (!m_imagePath.empty())
            m_settings.drive = kImageFileDrive;
    }

    BurnErrorCode Run()
    {
        const BurnErrorCode outcome = Burn();
        if (m_writer->HasRefused())
            return outcome;
        m_writer.reset(); // its temporary files need not wait for the user
        return ReportOutcome(m_messages, outcome,
                             m_imagePath.empty() ? "Burn has completed successfully. The disc is now ready for use."
                                                 : "Tolvane Disc Burning has successfully created the ISO image file.",
                             m_type);
    }

private:
    BurnErrorCode Burn()
    {
        if (m_type == CompilationType::AudioCd && !RequireBurner())
            return BurnError::Cancelled;
        if (BurnErrorCode error = CheckLabel(); error.Failed())
            return error;
        if (m_imagePath.empty()) {
            LoadDisc(m_settings);
            m_host.ReadTargetDisc();
        }
        if (BurnErrorCode error = CheckCompilation(); error.Failed())
            return error;

        if (BurnErrorCode error = ChooseTarget(); error.Failed())
            return error;
        if (!m_imagePath.empty())
            return WriteCopy();
        return WriteCopies(m_messages, m_settings, [this] { return WriteCopy(); });
    }

    bool RequireBurner()
    {
        constexpr std::string_view kNoImage =
            "Tolvane Disc Burning does not support writing Audio CDs to an image file.";
        while (m_settings.drive == kImageFileDrive || !CopyBurnerDeviceByIndex(0) || !m_imagePath.empty()) {
            // Where drives are at hand, the image file is the only reason.
            const bool noDrive = !CopyBurnerDeviceByIndex(0);
            const bool chooseDrive = m_messages.Confirm({
                .text = noDrive ? "No Burner Drive was detected. Please check your connections and try again. " +
                                      std::string(kNoImage)
                                : std::string(kNoImage),
                .title = noDrive ? "No Burner Drive" : "Burn Audio CD",
                .buttons = {"Burn Audio CD", "Cancel"},
                .escape = Answer::Second,
                .unattended = Answer::Second,
            });
            if (!chooseDrive)
                return false;
            if (RunSelectDriveDialog(m_messages)) {
                m_settings.Load();
                m_imagePath.clear();
                m_asksForTarget = true;
            }
        }
        return true;
    }

    // The burn dialog holds the label to the rules of the dialogs that edit it. Without the dialog, a label that a
    // project or an earlier run brought is held to them here.
    BurnErrorCode CheckLabel()
    {
        const std::string& label = m_compilation.Label();
        const LabelFault fault = CheckLabelRules(label);
        if (m_asksForTarget || label.empty() || fault == LabelFault::None)
            return {};
        const std::string reason =
            FormatString("The disc label %s: %s, so nothing was done.", m_messages.Name(label), GetLabelRule(fault));
        m_messages.ShowError(reason);
        return m_writer->Refuse(reason);
    }

    BurnErrorCode CheckCompilation()
    {
        if (m_host.GetDiscFigures().overCapacity && !ConfirmOverCapacity())
            return m_writer->Refuse("There is not enough free space on the disc");
        if (m_compilation.IsEmpty()) {
            constexpr std::string_view kReason = "There are no files in the list to burn";
            m_messages.Log(kReason);
            return m_writer->Refuse(kReason);
        }
        return m_writer->Prepare();
    }

    // Afterwards the image path is empty exactly when a drive is to be written.
    BurnErrorCode ChooseTarget()
    {
        if (BurnErrorCode error = m_asksForTarget ? AskForTarget() : BurnErrorCode(); error.Failed())
            return error;
        if (m_imagePath.empty() && m_settings.drive == kImageFileDrive)
            return BurnError::NoDriveSelected;
        if (BurnErrorCode error = CheckImageIsNoSource(); error.Failed())
            return error;
        if (!HasRoomBesideImage())
            return BurnError::Cancelled;
        return ConfirmSpaceOnDisc() ? BurnErrorCode() : m_writer->Refuse("There is not sufficient space");
    }

    BurnErrorCode AskForTarget()
    {
        BurnRequest request{
            .type = m_type, .label = m_compilation.Label(), .temporaryBytes = m_writer->TemporaryBytes()};
        if (!RunBurnDialog(m_messages, m_settings, request))
            return BurnError::Cancelled;
        if (request.label != m_compilation.Label())
            m_compilation.SetLabel(request.label);
        m_host.ReadTargetDisc();
        if (m_settings.drive != kImageFileDrive || m_type == CompilationType::AudioCd)
            return {};

        const uint64_t bytes = m_host.GetDiscFigures().totalBytes;
        std::string path = SanitizeFileName(m_compilation.Label());
        if (!AskImageFileWithSpace(m_messages, kImagePanelTitle, path, bytes))
            return BurnError::Cancelled;
        if (!ConfirmImageSize(bytes))
            return m_writer->Refuse("The image to create is too large, it may not be burnable to actual disc");
        m_imagePath = path;
        return {};
    }

    bool ConfirmImageSize(uint64_t bytes)
    {
        // By media class.
        constexpr std::string_view kKinds[] = {"CD", "DVD", "HD-DVD", "Blu-ray"};
        const MediaClass discClass = GetCompilationMediaClass(m_type);
        const uint64_t most = GetLikelyDiscBytes(discClass);
        if (bytes < most)
            return true;
        return m_messages.Confirm({
            .text = FormatString("The image file you are creating exceeds the likely maximum size of the %s disc you "
                                 "are creating (%dMB). This image may not be burnable to an actual disc. Do you wish "
                                 "to proceed?",
                                 kKinds[size_t(discClass)], most >> 20),
            .buttons = {"Proceed", "Cancel", "No"},
            .escape = Answer::Second,
        });
    }

    BurnErrorCode CheckImageIsNoSource() const
    {
        const std::optional<uint64_t> size = GetFileSize(m_imagePath);
        if (!size)
            return {};
        for (size_t row = 0; row < m_compilation.RowCount(); ++row) {
            if (BurnErrorCode error = CheckNotSource(m_imagePath, m_compilation.RowPath(row)); error.Failed())
                return error;
        }
        return CheckNotInTree(m_imagePath, GetFileName(m_imagePath), *size, m_compilation.Tree().GetRoot());
    }

    // An image and the temporary files that it is made from may each fit a volume, and yet not both.
    bool HasRoomBesideImage()
    {
        const uint64_t bytes = m_writer->TemporaryBytes();
        const std::string folder = GetTempFolder();
        if (bytes == 0 || m_imagePath.empty() || GetVolumeMountPoint(m_imagePath) != GetVolumeMountPoint(folder))
            return true;
        return CheckFreeSpace(m_messages, false, 2 * bytes, folder) == SpaceCheck::Enough;
    }

    bool ConfirmOverCapacity()
    {
        if (m_messages.IsHidden())
            return DecideOverCapacity();
        const bool goOn = m_messages.Confirm(MakeOverCapacityQuestion(m_type));
        if (goOn)
            m_agreedCapacity = m_host.GetDiscFigures().capacityExactly;
        return goOn;
    }

    // Nobody can be asked, so the run says what it does. An image is a file, which can be written whatever its size;
    // a disc would fail at its end and might be lost, unless Overburn says that it holds more than it tells. Nor is
    // a video disc that cannot be burned worth the hours of encoding it.
    bool DecideOverCapacity()
    {
        if (m_overCapacityDecision)
            return *m_overCapacityDecision;
        const DiscFigures& figures = m_host.GetDiscFigures();
        const bool toImage = !m_imagePath.empty() || m_settings.drive == kImageFileDrive;
        const bool video = GetDiscKind(m_type) == DiscKind::Video;
        const bool goOn = !video && (toImage || m_settings.overburn);
        const std::string_view decision = !goOn     ? kNothingWritten
                                          : toImage ? "; the image is written all the same."
                                                    : "; Overburn is on, so the disc is burned all the same.";
        m_messages.Log(DescribeExcess(figures, m_type) + std::string(decision));
        m_overCapacityDecision = goOn;
        return goOn;
    }

    bool ConfirmSpaceOnDisc()
    {
        if (m_settings.overburn || m_host.GetDiscFigures().fraction <= 1)
            return true;
        if (m_messages.IsHidden())
            return DecideOverCapacity();
        // The user has said to go on over the capacity of this very disc: asking again would tell nothing new.
        if (m_agreedCapacity == m_host.GetDiscFigures().capacityExactly)
            return true;
        return m_messages.Confirm({
            .text = "The data to be burned appears to be greater than the space available on the disc.  This could "
                    "cause the disc to be unusable.\r\n\r\nDo you want to continue with burning the disc or make "
                    "changes to the item list?",
            .title = "Insufficient Space?",
            .buttons = {"Continue Burn", "Make Changes"},
            .escape = Answer::Second,
        });
    }

    // A disc that turns out not to be empty leads back to the dialog, where the user can have it erased.
    BurnErrorCode WriteCopy()
    {
        BurnErrorCode outcome = m_writer->Write(m_imagePath);
        while (outcome.Is(BurnError::DiscNotEmpty) && m_asksForTarget) {
            outcome = ChooseTarget();
            if (!outcome.Failed())
                outcome = m_writer->Write(m_imagePath);
        }
        if (!outcome.Failed()) {
            const MediaType media = m_imagePath.empty() ? m_host.GetTargetDisc().space.mediaType : MediaType::ImageFile;
            RecordUsageStat(FormatString("bc_%s", GetCompilationTypeTag(m_type)));
            RecordUsageStat(FormatString("bm_%s", GetMediaTypeCode(media)));
        }
        return outcome;
    }

    DiscJobHost& m_host;
    Messages& m_messages;
    Compilation& m_compilation;
    LDiskBurnSettings& m_settings;
    const CompilationType m_type;
    std::unique_ptr<DiscWriter> m_writer;
    std::string m_imagePath;
    bool m_asksForTarget;
    std::optional<bool> m_overCapacityDecision;
    std::optional<std::string> m_agreedCapacity; // that the user of the window has agreed to go over
};

} // namespace

BurnErrorCode DiscJobs::Burn(const std::string& imagePath)
{
    const SingleBurnChoices choices(m_host.GetBurnSettings());
    return BurnJob(m_host, imagePath).Run();
}

} // namespace tolvane
