/*
 * Works out the user's folders from XDG variables, the user-dirs.dirs file and defaults below the
 * home folder, and the installation's folders from the path of the running program. The file is
 * looked up in the config folder, which itself depends on the environment and the home folder.
 * Except for the program's path nothing is remembered, so a changed variable or file counts from
 * the next call.
 */
#include "base/folders.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/product.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tolvane {
namespace {

// Empty unless it is absolute: the XDG conventions say to ignore anything else.
std::string FolderFromEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? value : "";
}

std::string BaseFolder(const char* variable, std::string_view defaultInHome)
{
    const std::string folder = FolderFromEnvironment(variable);
    return folder.empty() ? PathCombine(GetHomeFolder(), defaultInHome) : folder;
}

// user-dirs.dirs has lines like XDG_MUSIC_DIR="$HOME/Musik".
std::string UserFolder(std::string_view variable, std::string_view defaultInHome)
{
    const std::string text = ReadTextFileUtf8(PathCombine(GetConfigFolder(), "user-dirs.dirs")).value_or("");
    for (const std::string_view line : SplitLines(text)) {
        if (!line.starts_with(variable))
            continue;
        // For XDG_MUSIC_DIR="$HOME/Musik" the text after =" is taken and cut at the last quote,
        // which leaves $HOME/Musik. With a home of /home/u the result is /home/u/Musik.
        // Backslashes, which escape characters inside the quotes, are dropped.
        const std::string_view quoted = SkipPast(line, "=\"");
        const std::string value = ReplaceAll(quoted.substr(0, quoted.rfind('"')), "\\", "");
        if (value.starts_with("$HOME"))
            return GetAbsolutePath(GetHomeFolder().append(SkipPast(value, "$HOME")));
        // A value that starts with neither $HOME nor a slash is passed over, and the search goes
        // on to the next line.
        if (value.starts_with('/'))
            return value;
    }
    return PathCombine(GetHomeFolder(), defaultInHome);
}

// The path is returned even when the folder could not be made; the caller finds out on using it.
std::string Created(std::string folder, FolderAccess access = FolderAccess::Default)
{
    CreateFolderRecursive(folder, access);
    return folder;
}

std::string SharedFolderPath()
{
    return PathCombine(GetProductSupportFolderPath(), "Shared");
}

} // namespace

std::string GetHomeFolder()
{
    if (std::string home = FolderFromEnvironment("HOME"); !home.empty())
        return home;
    // Without a usable $HOME the user database decides, and "/" is the last resort, so the result
    // is not left empty for want of an entry.
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "/";
}

std::string GetConfigFolder()
{
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}

std::string GetAppSupportFolder()
{
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

std::string GetStateFolder()
{
    return BaseFolder("XDG_STATE_HOME", ".local/state");
}

std::string GetDocumentsFolder()
{
    return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
}

std::string GetMoviesFolder()
{
    return UserFolder("XDG_VIDEOS_DIR", "Videos");
}

std::string GetCachesFolder()
{
    return Created(BaseFolder("XDG_CACHE_HOME", ".cache"), FolderAccess::Private);
}

std::string GetMusicFolder()
{
    return Created(UserFolder("XDG_MUSIC_DIR", "Music"));
}

std::string GetPicturesFolder()
{
    return Created(UserFolder("XDG_PICTURES_DIR", "Pictures"));
}

std::string GetRuntimeFolder()
{
    const std::string folder = FolderFromEnvironment("XDG_RUNTIME_DIR");
    // An unset or relative variable gives an empty path, which access() refuses, so it leads to
    // the caches folder just as an unwritable folder does.
    return access(folder.c_str(), W_OK) == 0 ? folder : GetCachesFolder();
}

std::string GetProductSupportFolderPath()
{
    return PathCombine(GetAppSupportFolder(), kProductName);
}

std::string GetSharedFolder()
{
    return Created(SharedFolderPath(), FolderAccess::Private);
}

std::string GetSharedDataPath(std::string_view item)
{
    return PathCombine(SharedFolderPath(), item);
}

std::string GetExecutablePath()
{
    // Resolved at the first call and kept for the life of the process.
    static const std::string path = GetRealPath("/proc/self/exe");
    return path;
}

std::string GetBundlePath()
{
    // The first step drops the program's name and the second its folder: /opt/x/bin/app gives
    // /opt/x.
    return GetFolderPath(GetFolderPath(GetExecutablePath()));
}

std::string GetResourcesFolder()
{
    return PathCombine(PathCombine(GetBundlePath(), "share"), kProductId);
}

std::string GetHelperFolder()
{
    return PathCombine(PathCombine(GetBundlePath(), "libexec"), kProductId);
}

std::string GetHelpFolder()
{
    return PathCombine(GetResourcesFolder(), "help");
}

std::string GetInstalledDataPath(std::string_view item)
{
    return PathCombine(PathCombine(GetResourcesFolder(), "install"), item);
}

std::string FindSharedData(std::string_view item)
{
    const std::string copy = GetSharedDataPath(item);
    // Decided anew at each call, so a user's copy made later takes over from then on. The
    // installation's path is returned without a check that it exists.
    return FileExists(copy) ? copy : GetInstalledDataPath(item);
}

} // namespace tolvane
