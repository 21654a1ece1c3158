/*
 * Runs the authoring and writing of a video disc. Author() has Stage() check the titles and menus
 * and let the derived class fill the staged tree, then passes that tree to a disc job for writing.
 * The tree outlives the run, so a later WriteOnly run can write what an earlier one staged. The
 * free functions at the end word the messages for failed encoding and damaged sources.
 */
#include "authoring/model/movie_manager.h"

#include "base/file_system.h"
#include "base/format.h"
#include "base/text.h"
#include "burn/fs/source_file.h"
#include "burn/jobs/data_disc_job.h"

namespace tolvane {

// The tree takes its label from the member, since the parameter has been moved from by then; this
// relies on discLabel being declared before m_stagedTree.
LMovieManager::LMovieManager(VideoDiscKind kind, std::string label, std::string folder, std::string section)
    : discLabel(std::move(label)), outputFolder(std::move(folder)), settingsSection(std::move(section)), m_kind(kind),
      m_stagedTree(discLabel)
{}

DvdTitlePgc& LMovieManager::GetTitle(int number)
{
    // With two titles, GetTitle(5) looks at index 4, finds none and appends the third title, not
    // the fifth. As the index stops at 98, the list cannot grow past 99 here.
    const size_t index = number >= 1 && number <= kMaxTitles ? size_t(number - 1) : 0;
    return index < m_titles.size() ? *m_titles[index] : *m_titles.emplace_back(CreateTitle());
}

void LMovieManager::DeleteMenuPages()
{
    GetMenuTitleSet().menuPages.clear();
    for (const auto& title : m_titles)
        title->menuPages.clear();
}

TaskResult LMovieManager::Author(LTaskContext& task)
{
    m_result.Clear();
    // A WriteOnly run keeps the notes, as they belong to the run that staged the tree.
    if (outputMode != AuthorOutputMode::WriteOnly)
        notes.clear();
    if (const TaskResult result = Stage(task); result != TaskResult::Done) {
        const BurnError failure = IsBluRay() ? BurnError::BluRayAuthoringFailed : BurnError::DvdAuthoringFailed;
        // Stage() may have set a more exact error, such as a changed source file, which the
        // general code must not replace.
        if (!m_result.Failed())
            m_result.Set(result == TaskResult::Cancelled ? BurnError::Cancelled : failure);
        // An emptied tree makes a later WriteOnly run fail instead of writing a half-built disc.
        m_stagedTree.Reset();
        return result;
    }
    if (outputMode == AuthorOutputMode::AuthorOnly)
        return TaskResult::Done;

    DataDiscBurnJob job(m_stagedTree, imagePath, IsBluRay() ? CompilationType::VideoBluRay : CompilationType::VideoDvd);
    WriteDataDisc(task, job);
    m_result = job.error;
    return m_result.Failed() ? TaskResult::Failed : TaskResult::Done;
}

TaskResult LMovieManager::Stage(LTaskContext& task)
{
    // Titles, menus and source files are not looked at again here; a tree with something in its
    // root is enough.
    if (outputMode == AuthorOutputMode::WriteOnly)
        return m_stagedTree.GetRoot().Children().empty() ? TaskResult::Failed : TaskResult::Done;
    m_stagedTree.Reset();
    // The label is public and may have changed since construction or the last run.
    m_stagedTree.SetLabel(discLabel);
    if (!IsReadyToAuthor())
        return TaskResult::Failed;
    if (const TaskResult result = CheckMenuPages(task); result != TaskResult::Done)
        return result;

    // As the files of a data disc, the videos must stay as they were while they are read.
    SourceStates sources;
    for (const auto& title : m_titles) {
        for (const DvdSegment& segment : title->segments)
            sources.Take(segment.path);
    }
    const TaskResult result = AuthorFolder(task, m_stagedTree);
    if (result == TaskResult::Cancelled)
        return result;
    // The outcome names the file, and the one who shows the outcome shows it once.
    if (BurnErrorCode changed = sources.FindChanged(); changed.Failed()) {
        // A changed source outweighs the author's own result: even Done becomes Failed, as the
        // disc may mix old and new data.
        m_result = std::move(changed);
        return TaskResult::Failed;
    }
    return result;
}

// A page without a button would hold the player on a still picture for good. A Blu-ray has the main menu only.
TaskResult LMovieManager::CheckMenuPages(LTaskContext& task)
{
    // Title 0 stands for the main menu.
    const auto check = [&](const DvdTitlePgc& holder, int title) {
        for (size_t page = 0; page < holder.menuPages.size(); ++page) {
            if (!holder.menuPages[page]->buttons.empty())
                continue;
            if (title == 0)
                return task.ErrorF("Page %d of the main menu has no button", page + 1);
            return task.ErrorF("Page %d of the menu of title %d has no button", page + 1, title);
        }
        return TaskResult::Done;
    };
    if (!HasMenu())
        return TaskResult::Done;
    TaskResult result = check(GetMenuTitleSet(), 0);
    for (int title = 1; title <= GetTitleCount() && result == TaskResult::Done && !IsBluRay(); ++title)
        result = check(*m_titles[size_t(title - 1)], title);
    return result;
}

bool LMovieManager::IsReadyToAuthor() const
{
    // The test for no titles is needed because all_of is true for an empty list.
    return !outputFolder.empty() && !m_titles.empty() && GetTitleCount() <= kMaxTitles &&
           std::all_of(m_titles.begin(), m_titles.end(), [](const auto& title) { return title->HasContent(); });
}

TaskResult ReportEncodingFailure(LTaskContext& task, const AllocationWatch& encoding, const std::string& folder,
                                 std::string_view cutShortFile)
{
    encoding.ThrowIfRanShort();
    if (!cutShortFile.empty()) {
        const BurnErrorCode error =
            MakeFileError(BurnError::SourceUnreadable, cutShortFile, "the file ends before its video does");
        // The line goes through "%s" so that a percent sign in a file name is not taken as a
        // format.
        return task.ErrorF("%s", FormatBurnErrorLine(error.first));
    }
    constexpr uint64_t kFullVolumeBytes = 100 * 1024;
    // When the free space is unknown, 0 stands in and the message blames lack of space.
    const bool isFull = GetFreeSpace(folder).value_or(0) < kFullVolumeBytes;
    return task.ErrorF(isFull ? "Insufficient free space to encode video" : "Error encoding video");
}

TaskResult ReportEncodingFailure(LTaskContext& task, const AllocationWatch& encoding, const std::string& folder,
                                 VideoError error, std::string_view sourceFile, bool soundCutShort)
{
    // Cancelling comes first, so a cancelled task gives Cancelled even if an allocation failed
    // too.
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    encoding.ThrowIfRanShort();
    if (error == VideoError::Damaged)
        return TaskResult::Failed;
    // An empty name makes the other overload choose between lack of space and an encoder error.
    const bool cutShort = error == VideoError::CutShort || soundCutShort;
    return ReportEncodingFailure(task, encoding, folder, cutShort ? sourceFile : std::string_view());
}

std::string DescribeDamage(std::string_view sourceFile, int64_t lostPictureMs, int64_t lostSoundMs)
{
    // At least a tenth is shown, so a small loss does not read as 0.0: 2500 ms of pictures and 40
    // ms of sound give "about 2.5 seconds of its pictures and about 0.1 seconds of its sound".
    const auto seconds = [](int64_t ms) {
        constexpr int64_t kTenthMs = 100;
        return FormatString("about %.1f seconds", double(std::max(ms, kTenthMs)) / 1000.0);
    };
    std::string lost;
    if (lostPictureMs > 0)
        lost = seconds(lostPictureMs) + " of its pictures";
    if (lostSoundMs > 0)
        lost += (lost.empty() ? "" : " and ") + seconds(lostSoundMs) + " of its sound";
    if (lost.empty())
        return {};
    return EscapeName(sourceFile) + ": the file is damaged, and " + lost + " were lost";
}

} // namespace tolvane
