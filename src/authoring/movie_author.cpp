/*
 * Creates the author that fits the disc kind and runs it through the shared base class.
 */
#include "authoring/movie_author.h"

#include "authoring/bluray/bluray_author.h"
#include "authoring/dvd/dvd_author.h"

namespace tolvane {

void LMovieAuthor::Create(VideoDiscKind kind, std::string outputFolder, std::string discLabel,
                          std::string settingsSection)
{
    // Pointers from an earlier GetManager() dangle from here on; a kind other than DVD or Blu-ray
    // leaves no manager.
    m_manager.reset();
    if (kind == VideoDiscKind::Dvd)
        m_manager = std::make_unique<DvdAuthor>(discLabel, outputFolder, settingsSection);
    else if (kind == VideoDiscKind::BluRay)
        m_manager = std::make_unique<BluRayAuthor>(discLabel, outputFolder, settingsSection);
}

TaskResult AuthorDisc(LTaskContext& task, LMovieAuthor& author)
{
    return author.GetManager() ? author.GetManager()->Author(task) : TaskResult::Failed;
}

} // namespace tolvane
