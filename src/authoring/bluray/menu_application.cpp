/*
 * Supplies what a disc needs besides its clips and playlists: ready-made navigation files, and for
 * a menu the pictures and text files that its application reads. CopyNavigationFiles has to run
 * first, because WriteMenuApplicationData ends by adding its data to the JAR copied there. The
 * pages draw and save their own pictures; this code decides which page is asked for which.
 */
#include "authoring/bluray/menu_application.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/zip.h"

namespace tolvane {
namespace {

// Copied by CopyNavigationFiles and extended by PackDataIntoJar, so both must use the same name.
constexpr const char* kApplicationJar = "00000.jar";

// Where the distributions keep the font that dvb.fontindex names.
constexpr const char* kFontFolders[] = {
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/liberation-sans",
    "/usr/share/fonts/liberation",
};

// Without it the player uses a font of its own, so only a copy that fails is an error.
bool CopyTitleFont(const std::string& folder)
{
    // The first folder that has the font decides; if that copy fails, the others are not tried.
    for (const char* fontFolder : kFontFolders) {
        if (const std::string font = PathCombine(fontFolder, "LiberationSans-Bold.ttf"); FileExists(font))
            return CopyFileReplacing(font, PathCombine(folder, "00000.ttf"));
    }
    return true;
}

// The application makes every page from the rows of the first, and from one Next and one Previous button.
bool WriteTitleListPage(const BluRayTitle& root, size_t index, const std::string& folder, std::string& pagingPositions,
                        std::optional<std::string>& problem)
{
    const BluRayMenuPage& page = root.GetPage(index);
    const size_t pageCount = root.menuPages.size();
    // A single page needs no paging. Of two pages, the first has only Next and the second only
    // Previous, so both are asked. From three on, the second page has both buttons and is enough
    // by itself.
    const bool givesPagingButtons = pageCount == 2 || index == 1;
    return (index > 0 || page.WriteTitleButtons(folder, problem)) &&
           (!givesPagingButtons || page.WritePagingButtons(folder, pagingPositions, problem));
}

bool WriteTitleList(LTaskContext& task, const BluRayTitle& root, const std::string& folder,
                    std::optional<std::string>& problem)
{
    std::string pagingPositions;
    for (size_t index = 0; index < root.menuPages.size(); ++index) {
        task.SetStatusText(FormatString("Page %d of %d", index + 1, root.menuPages.size()), 1);
        if (!WriteTitleListPage(root, index, folder, pagingPositions, problem))
            return false;
    }
    // A menu of one page collects no positions, and then "navipos.txt" is not written.
    return (pagingPositions.empty() || WriteWholeFile(PathCombine(folder, "navipos.txt"), pagingPositions)) &&
           CopyTitleFont(folder);
}

// A player lets only signed applications read files on the disc.
bool PackDataIntoJar(const std::string& folder)
{
    // Takes whatever pictures and texts the folder holds at this time, "titles.txt" among them, so
    // anything written later would be missing from the JAR.
    LStringList files;
    for (const std::string& name : LDirectoryIterator(folder)) {
        if (HasAnyExtension(name, {".jpg", ".txt"}))
            files.push_back(PathCombine(folder, name));
    }
    return AddFilesToZip(PathCombine(folder, kApplicationJar), files);
}

} // namespace

bool CopyNavigationFiles(MenuType type, const std::string& folder)
{
    std::string source = "bdmv";
    LStringList names{"index.bdmv", "MovieObject.bdmv"};
    if (type == MenuType::PlayPage || type == MenuType::TitleList) {
        // Each kind of menu has its own set, and the index and the movie object come from that
        // folder too.
        source += type == MenuType::PlayPage ? "/simpleplay" : "/multititle";
        names.insert(names.end(), {kApplicationJar, "00000.bdjo", "app.discroot.crt", "id.bdmv"});
    }
    if (type == MenuType::TitleList)
        names.push_back("dvb.fontindex");

    return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        return CopyFileReplacing(FindSharedData(PathCombine(source, name)), PathCombine(folder, name));
    });
}

bool WriteMenuApplicationData(LTaskContext& task, MenuType type, const BluRayTitle& root, const std::string& folder,
                              std::optional<std::string>& problem)
{
    task.SetStatusText("Building menu system...");
    // Needs at least one page, as the index would wrap around with none. For a play page this one
    // also supplies the button.
    const BluRayMenuPage& lastPage = root.GetPage(root.menuPages.size() - 1);
    return lastPage.WriteBackground(folder, problem) &&
           (type == MenuType::PlayPage ? lastPage.WriteSimplePlayButton(folder, problem)
                                       : WriteTitleList(task, root, folder, problem)) &&
           PackDataIntoJar(folder);
}

} // namespace tolvane
