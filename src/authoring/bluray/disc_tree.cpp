/*
 * Builds the folder tree of the disc by matching each name in a flat folder against an ordered
 * table of patterns. The folders are made first; then each regular file that matches a row is
 * entered in that row's folder, and in its backup folder if it has one.
 */
#include "authoring/bluray/disc_tree.h"

#include "base/file_system.h"
#include "base/path.h"

#include <ctime>

namespace tolvane {
namespace {

// The order of the rows counts: "id.bdmv" also fits "*.bdmv", and reaches CERTIFICATE only because
// its own row comes first.
struct Place {
    std::string_view pattern;
    std::string_view folder;
    std::string_view backupFolder = {};
};

// The first that matches holds. Every folder is on the disc even when it is empty.
constexpr Place kPlaces[] = {
    {"id.bdmv", "CERTIFICATE", "CERTIFICATE/BACKUP"},
    {"*.crt", "CERTIFICATE", "CERTIFICATE/BACKUP"},
    {"*.bdmv", "BDMV", "BDMV/BACKUP"},
    {"*.bdjo", "BDMV/BDJO", "BDMV/BACKUP/BDJO"},
    {"*.clpi", "BDMV/CLIPINF", "BDMV/BACKUP/CLIPINF"},
    {"*.jar", "BDMV/JAR", "BDMV/BACKUP/JAR"},
    {"*.mpls", "BDMV/PLAYLIST", "BDMV/BACKUP/PLAYLIST"},
    {"*.m2ts", "BDMV/STREAM"},
    {"*.jpg", "BDMV/AUXDATA"},
    {"*.txt", "BDMV/AUXDATA"},
    {"*.ttf", "BDMV/AUXDATA"},
    {"*.fontindex", "BDMV/AUXDATA"},
    {"", "BDMV/META"},
};

LFileSystemNode& FindOrAddFolder(LAbstractFileSystem& tree, std::string_view path)
{
    LFileSystemNode* folder = &tree.GetRoot();
    for (const std::string_view name : Split(path, '/')) {
        // A folder that exists is reused, so "BDMV/JAR" and "BDMV/STREAM" share one BDMV.
        LFileSystemNode* child = folder->FindChild(name);
        folder = child ? child : folder->AddFolder(std::string(name), std::time(nullptr));
    }
    return *folder;
}

} // namespace

bool StageBluRayFolder(const std::string& folder, LAbstractFileSystem& tree)
{
    for (const Place& place : kPlaces) {
        FindOrAddFolder(tree, place.folder);
        FindOrAddFolder(tree, place.backupFolder);
    }

    const LDirectoryIterator names(folder);
    for (const std::string& name : names) {
        const std::string path = PathCombine(folder, name);
        const std::optional<FileInfo> file = GetFileInfo(path);
        if (!file)
            return false;
        const Place* place = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                          [&](const Place& each) { return MatchesWildcard(name, each.pattern); });
        if (place == std::end(kPlaces) || file->kind != FileInfo::Kind::Regular)
            continue;
        // Both entries name the same source file, so the backup needs no second copy in the flat
        // folder.
        FindOrAddFolder(tree, place->folder).AddFile(path, file->size, file->modified);
        if (!place->backupFolder.empty())
            FindOrAddFolder(tree, place->backupFolder).AddFile(path, file->size, file->modified);
    }
    // A listing that breaks off ends the loop just as a complete one does; only this tells them
    // apart.
    return names.Ok();
}

} // namespace tolvane
