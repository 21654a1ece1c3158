/*
 * Authors a video DVD or Blu-ray into a temporary folder, then burns the staged tree as a data
 * disc. Prepare checks free space and the number of titles before any work is done. The first
 * Write runs Author, which fills m_tree and sets m_authored; later copies reuse that tree.
 * m_folder is a member because the authored files must outlast Author.
 */
#include "app/app_settings.h"
#include "app/dialogs/component_dialog.h"
#include "app/jobs/disc_writer.h"
#include "app/jobs/job_steps.h"
#include "app/video/title_author.h"
#include "app/work_folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/settings.h"
#include "burn/jobs/data_disc_job.h"
#include "services/components/components.h"
#include "video/output/video_output_settings.h"

namespace tolvane {
namespace {

// The disc is authored once, into a temporary folder. Every copy is written straight from there.
class VideoDiscWriter final : public DiscWriter {
public:
    using DiscWriter::DiscWriter;

    BurnErrorCode Prepare() override
    {
        // A free space that cannot be read counts as 0, so the disc is refused if it needs any
        // temporary bytes. Once the disc is authored the need is 0 too, and 0 < 0 lets it pass.
        if (GetFreeSpace(GetTempFolder()).value_or(0) < TemporaryBytes()) {
            m_messages.ShowError("There is not enough space in the temporary data folder to author the disc.  Please "
                                 "free up some space, or select a different temporary data folder in Options.");
            return Refuse("There is not enough space in the temporary data folder to author the disc",
                          BurnError::CannotAuthor);
        }
        // A disc's titles are numbered from 1 to 99, on Blu-ray as on DVD.
        if (const size_t count = m_compilation.RowCount(); count > LMovieManager::kMaxTitles) {
            const std::string_view disc = IsDvd() ? "DVD" : "Blu-ray";
            m_messages.ShowError(
                FormatString("A %s cannot have more than 99 titles. You have added %d in the list.", disc, count),
                "Too Many Titles");
            return Refuse(FormatString("There are too many titles for %s", disc), BurnError::CannotAuthor);
        }
        return {};
    }

    // Drops to 0 after authoring, since further copies are burned from files that are already in
    // place.
    uint64_t TemporaryBytes() const override { return m_authored ? 0 : m_host.GetDiscFigures().totalBytes; }

    BurnErrorCode Write(const std::string& imagePath) override
    {
        // A default code, which has not failed, stands in for authoring that is already done. If
        // Author fails or is cancelled, m_authored stays false and another Write starts it over.
        if (BurnErrorCode error = m_authored ? BurnErrorCode() : Author(); error.Failed())
            return error;
        // Taken from the compilation at each write, after Author has filled the tree.
        m_tree.SetLabel(m_compilation.Label());
        for (;;) {
            // Each attempt gets a new job over the same tree, so a retry repeats the burn but not
            // the authoring.
            DataDiscBurnJob job(m_tree, imagePath, m_compilation.Type());
            const BurnErrorCode outcome =
                Recorded(RunJob(m_messages, Title(), kCancelBurnQuestion, WriteDataDisc, job));
            // Only a failed burn to a real disc is offered again. An image file has a path and
            // gains nothing from a new disc, and a hidden run has nobody to ask.
            if (ToTaskResult(outcome) != TaskResult::Failed || !imagePath.empty() || m_messages.IsHidden())
                return outcome;
            // Not trying again ends with the reason of the failure, which the burn then reports.
            if (!m_messages.Confirm({.text = "Burn failed, would you like to insert a new disc and try again?",
                                     .title = "Confirmation",
                                     .buttons = {"Retry", "Cancel"},
                                     .escape = Answer::Second}))
                return outcome;
        }
    }

private:
    // Any other type is treated as Blu-ray throughout this class.
    bool IsDvd() const { return m_compilation.Type() == CompilationType::VideoDvd; }
    std::string_view Title() const { return IsDvd() ? "Authoring Video DVD" : "Authoring Video Blu-ray"; }

    // Gets the component, sets up titles and menu, then authors as a timed task that stages the
    // files without burning them. The early returns leave m_authored false.
    BurnErrorCode Author()
    {
        if (!InstallComponentWithDialog(m_messages, kFFmpegComponent)) {
            m_messages.ShowError("A component required for authoring video could not be installed.  Please make sure "
                                 "this computer is connected to the internet and try again.",
                                 "Missing Component");
            return Refuse("Component could not be installed");
        }
        SayWhereTheVideoRateIsLowered();
        m_folder = MakeWorkFolder("video");
        if (IsDvd())
            kVobFolderSetting.Set(PathCombine(m_folder.Path(), "VIDEO_TS"));
        LMovieAuthor author = CreateAuthorWithTitles(m_compilation, m_folder.Path());
        const TemplateOutcome menu = PrepareMenuTemplate(m_compilation, author);
        for (const std::string& note : menu.GetNotes())
            m_messages.Log(note);
        // A menu that failed does not end the job by itself: its notes are logged first, then the
        // user may go on without it.
        if (!menu && !ConfirmWithoutMenu(menu.GetProblem()))
            return BurnError::Cancelled;
        LMovieManager& manager = *author.GetManager();
        manager.outputMode = AuthorOutputMode::AuthorOnly;

        // The pictures of a title take memory on several threads; one that runs out fails the title here.
        bool withinMemory = true;
        // The result starts as Failed and is set inside the memory guard, so it stays Failed when
        // memory runs out. withinMemory then tells that case from an ordinary failure.
        const TaskResult result = m_messages.RunTimedTask(Title(), kCancelBurnQuestion, [&](LTaskContext& task) {
            TaskResult authored = TaskResult::Failed;
            withinMemory = RunsWithinMemory([&] { authored = AuthorDisc(task, author); });
            return authored;
        });
        for (const std::string& note : manager.notes)
            m_messages.Log(note);
        if (!withinMemory)
            return Recorded(kNoMemoryForJob, "Authoring and burning failed");
        // Copied out because author is local to this method, while the tree serves later writes.
        // This happens whatever the result; m_authored alone tells whether the tree may be reused,
        // and only Done sets it.
        m_tree.CopyFrom(manager.GetStagedTree());
        m_authored = result == TaskResult::Done;
        return Recorded(GetJobOutcome(result, manager.GetResult()), "Authoring and burning failed");
    }

    // The settings lower a stored rate as they are loaded; the user hears of it once, as the disc is authored.
    void SayWhereTheVideoRateIsLowered()
    {
        // Constructing the settings does the lowering. loweredVideoBitRate holds the stored rate
        // that was too high, and 0 means that nothing was lowered.
        const LVideoOutputSettings settings(IsDvd() ? ContainerType::Vob : ContainerType::M2ts);
        if (settings.loweredVideoBitRate == 0)
            return;
        m_messages.Log(
            FormatString("The video bit rate of %d kbit/s is more than a %s player reads, so %d kbit/s is used.",
                         settings.loweredVideoBitRate, IsDvd() ? "DVD" : "Blu-ray",
                         IsDvd() ? GetDvdVideoMaxBitRate(settings.vob) : kBluRayMaxVideoBitRate));
    }

    // True only for "Burn Without Menu". Escape and an unattended run both give the second answer,
    // which cancels the disc.
    bool ConfirmWithoutMenu(const std::string& problem)
    {
        return m_messages.Confirm(
            {.text = FormatString("The disc menu could not be built from its template: %s.", problem),
             .buttons = {"Burn Without Menu", "Cancel"},
             .escape = Answer::Second,
             .unattended = Answer::Second,
             .unattendedText = FormatString(
                 "The disc menu could not be built from its template, so nothing was written: %s.", problem),
             .style = AlertStyle::Warning});
    }

    TemporaryFolder m_folder;
    LAbstractFileSystem m_tree;
    bool m_authored = false;
};

} // namespace

std::unique_ptr<DiscWriter> MakeVideoDiscWriter(DiscJobHost& host)
{
    return std::make_unique<VideoDiscWriter>(host);
}

} // namespace tolvane
