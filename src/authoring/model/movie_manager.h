// What the DVD and the Blu-ray author share: the titles and menus of a disc, and the run that authors and writes it.
#pragma once

#include "authoring/model/title.h"
#include "base/memory_shortage.h"
#include "burn/burn_error.h"
#include "burn/fs/file_system.h"
#include "video/input/video_stream.h"

namespace tolvane {

enum class VideoDiscKind { None = 0, Dvd = 1, BluRay = 2 };

enum class AuthorOutputMode {
    AuthorOnly = 0, // builds the disc's folder
    WriteOnly = 1,  // writes the tree that an earlier run has staged
    AuthorAndWrite = 2,
};

// The numbers are those of a template's <type>.
enum class MenuType { Unset = -1, None = 1, PlayPage = 2, TitleList = 3 };

class LMovieManager {
public:
    static constexpr int kMaxTitles = 99;

    LMovieManager(const LMovieManager&) = delete;
    LMovieManager& operator=(const LMovieManager&) = delete;
    virtual ~LMovieManager() = default;

    VideoDiscKind GetKind() const { return m_kind; }
    bool IsBluRay() const { return m_kind == VideoDiscKind::BluRay; }
    bool HasMenu() const { return menuType == MenuType::PlayPage || menuType == MenuType::TitleList; }

    // The holder of the root menu pages.
    virtual DvdTitlePgc& GetMenuTitleSet() = 0;

    // Counts from 1; a number outside 1 to 99 stands for 1. When there is no such title, one new title is appended.
    DvdTitlePgc& GetTitle(int number);
    int GetTitleCount() const { return int(m_titles.size()); }
    const std::vector<std::unique_ptr<DvdTitlePgc>>& GetTitles() const { return m_titles; }
    void DeleteTitles() { m_titles.clear(); }

    // Of the root and of every title.
    void DeleteMenuPages();

    // Does what the output mode asks, and leaves the outcome in GetResult(). A write that is cancelled gives Failed.
    TaskResult Author(LTaskContext& task);
    const BurnErrorCode& GetResult() const { return m_result; }
    const LAbstractFileSystem& GetStagedTree() const { return m_stagedTree; }

    AuthorOutputMode outputMode = AuthorOutputMode::AuthorAndWrite;
    MenuType menuType = MenuType::Unset;
    MenuCommand startAction;
    std::string discLabel;
    std::string outputFolder;    // authoring deletes what is in it: give each run its own. An empty path is refused
    std::string settingsSection; // of the video output settings
    std::string imagePath;       // empty to write to the recorder

    // What the last run left out without failing, for the user: the chapter points that start no chapter.
    std::vector<std::string> notes;

protected:
    LMovieManager(VideoDiscKind kind, std::string label, std::string folder, std::string section);

    virtual std::unique_ptr<DvdTitlePgc> CreateTitle() const = 0;

    // Writes the disc's files into the output folder and adds them to the tree, which is empty and labelled. There is
    // at least one title, and each has content. Author() turns the result into the disc's error code.
    virtual TaskResult AuthorFolder(LTaskContext& task, LAbstractFileSystem& tree) = 0;

private:
    TaskResult Stage(LTaskContext& task);
    TaskResult CheckMenuPages(LTaskContext& task);
    bool IsReadyToAuthor() const;

    VideoDiscKind m_kind;
    std::vector<std::unique_ptr<DvdTitlePgc>> m_titles;
    LAbstractFileSystem m_stagedTree;
    BurnErrorCode m_result;
};

// Tells the user that encoding into the folder has failed: because the named source file is cut short, or else
// whether for lack of space. Gives Failed. Where an allocation failed since the encoding began, on any of its threads
// or inside FFmpeg and the codecs, it throws std::bad_alloc instead: neither the file nor the encoder is to blame.
TaskResult ReportEncodingFailure(LTaskContext& task, const AllocationWatch& encoding, const std::string& folder,
                                 std::string_view cutShortFile = {});

// The same for a movie whose source failed with the error, which names the source file where its pictures or its
// sound are cut short, and adds nothing to what opening a damaged file told; gives Cancelled instead if the task was
// cancelled.
TaskResult ReportEncodingFailure(LTaskContext& task, const AllocationWatch& encoding, const std::string& folder,
                                 VideoError error, std::string_view sourceFile, bool soundCutShort = false);

// The line that tells the user what damage to a source file cost the disc where its title went on over it; empty
// when it cost nothing.
std::string DescribeDamage(std::string_view sourceFile, int64_t lostPictureMs, int64_t lostSoundMs);

} // namespace tolvane
