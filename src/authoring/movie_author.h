// The front door of authoring: holds the author of one kind of video disc.
#pragma once

#include "authoring/model/movie_manager.h"

namespace tolvane {

class LMovieAuthor {
public:
    // Replaces the manager by one without titles or menu type; by none for VideoDiscKind::None.
    void Create(VideoDiscKind kind, std::string outputFolder, std::string discLabel, std::string settingsSection);

    VideoDiscKind GetKind() const { return m_manager ? m_manager->GetKind() : VideoDiscKind::None; }

    // Null until one has been created.
    LMovieManager* GetManager() const { return m_manager.get(); }

private:
    std::unique_ptr<LMovieManager> m_manager;
};

// The work of the authoring progress task. It fails without a manager.
TaskResult AuthorDisc(LTaskContext& task, LMovieAuthor& author);

} // namespace tolvane
