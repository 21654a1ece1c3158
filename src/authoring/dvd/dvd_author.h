// Makes a DVD-Video folder. Each title gets a title set of its own; the root menus go into the video manager.
#pragma once

#include "authoring/dvd/title_set.h"
#include "authoring/model/movie_manager.h"
#include "base/settings.h"

namespace tolvane {

// A disc without a menu starts again after its last title.
inline constexpr Setting<bool> kLoopedDvdSetting{"Settings", "LoopedDVD"};

class DvdAuthor final : public LMovieManager {
public:
    DvdAuthor(std::string label, std::string folder, std::string section)
        : LMovieManager(VideoDiscKind::Dvd, std::move(label), std::move(folder), std::move(section))
    {}

    DvdTitlePgc& GetMenuTitleSet() override { return m_root; }

    // Makes the parts of a title smaller than the usual gigabyte.
    void SetSplitLimit(int64_t bytes) { m_splitBytes = bytes; }

private:
    std::unique_ptr<DvdTitlePgc> CreateTitle() const override { return std::make_unique<DvdTitleSet>(); }
    TaskResult AuthorFolder(LTaskContext& task, LAbstractFileSystem& tree) override;

    DvdTitleSet m_root;
    std::optional<int64_t> m_splitBytes;
};

} // namespace tolvane
