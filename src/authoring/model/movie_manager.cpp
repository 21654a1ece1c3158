#include "authoring/model/movie_manager.h"

#include "base/file_system.h"
#include "burn/jobs/data_disc_job.h"

namespace tolvane {

LMovieManager::LMovieManager(VideoDiscKind kind, std::string label, std::string folder, std::string section)
    : discLabel(std::move(label)), outputFolder(std::move(folder)), settingsSection(std::move(section)), m_kind(kind),
      m_stagedTree(discLabel)
{}

DvdTitlePgc& LMovieManager::GetTitle(int number)
{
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
    if (const TaskResult result = Stage(task); result != TaskResult::Done) {
        const BurnError failure = IsBluRay() ? BurnError::BluRayAuthoringFailed : BurnError::DvdAuthoringFailed;
        m_result.Set(result == TaskResult::Cancelled ? BurnError::Cancelled : failure);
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
    if (outputMode == AuthorOutputMode::WriteOnly)
        return m_stagedTree.GetRoot().Children().empty() ? TaskResult::Failed : TaskResult::Done;
    m_stagedTree.Reset();
    m_stagedTree.SetLabel(discLabel);
    return IsReadyToAuthor() ? AuthorFolder(task, m_stagedTree) : TaskResult::Failed;
}

bool LMovieManager::IsReadyToAuthor() const
{
    return !outputFolder.empty() && !m_titles.empty() && GetTitleCount() <= kMaxTitles &&
           std::all_of(m_titles.begin(), m_titles.end(), [](const auto& title) { return title->HasContent(); });
}

TaskResult ReportEncodingFailure(LTaskContext& task, const std::string& folder)
{
    constexpr uint64_t kFullVolumeBytes = 100 * 1024;
    const bool isFull = GetFreeSpace(folder).value_or(0) < kFullVolumeBytes;
    return task.ErrorF(isFull ? "Insufficient free space to encode video" : "Error encoding video");
}

} // namespace tolvane
