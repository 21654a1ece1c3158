// The author of Blu-ray discs: encodes the clips, and adds the playlists and the menu.
#pragma once

#include "authoring/bluray/menu_page.h"
#include "authoring/bluray/playlist.h"
#include "authoring/model/movie_manager.h"

namespace tolvane {

class BluRayAuthor : public LMovieManager {
public:
    BluRayAuthor(std::string label, std::string folder, std::string section)
        : LMovieManager(VideoDiscKind::BluRay, std::move(label), std::move(folder), std::move(section))
    {}

    DvdTitlePgc& GetMenuTitleSet() override { return m_root; }

private:
    std::unique_ptr<DvdTitlePgc> CreateTitle() const override { return std::make_unique<BluRayTitle>(); }
    TaskResult AuthorFolder(LTaskContext& task, LAbstractFileSystem& tree) override;

    // Names in `notes` the chapter points that begin no chapter of their own.
    TaskResult EncodeTitle(LTaskContext& task, DvdTitlePgc& title, int number);
    TaskResult EncodeClip(LTaskContext& task, const std::string& sourcePath, const std::vector<int64_t>& chaptersMs,
                          PlaylistClip& clip, std::vector<int64_t>& keyPictureTicks);

    // The menu that the disc really gets: none unless there are root pages to show.
    MenuType GetDiscMenuType() const;

    bool WriteNavigationFiles() const;
    bool WritePlaylist(int number, std::span<const PlaylistClip> clips) const;
    bool WriteTitleNames() const;
    bool WriteMenu(LTaskContext& task, std::optional<std::string>& problem) const;

    BluRayTitle m_root;
    std::vector<PlaylistClip> m_clips; // of the run in progress: one for each segment of each title
};

} // namespace tolvane
