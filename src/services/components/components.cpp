/*
 * Finds components by name and installs those that are missing. A lookup tries what the system or
 * this program provides first, then the shared components folder. An installation, whether from a
 * download or from the bundled resources, is built in a staging folder and moved into place entry
 * by entry. Downloads run under a lock on the components folder and try a second server when the
 * first one fails.
 */
#include "services/components/components.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/http.h"
#include "base/path.h"
#include "base/settings.h"
#include "base/shared_settings.h"
#include "base/zip.h"
#include "services/components/signed_package.h"
#include "services/servers.h"

#include <cerrno>
#include <filesystem>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// A name that matches the pattern is answered with a path of our own, without a look into the
// components folder.
struct SystemComponent {
    std::string_view pattern;
    std::string_view program; // among our helper programs; none for a library that is linked in
};

constexpr std::string_view kCodecHelper = "tolvane-codec";

constexpr SystemComponent kSystemComponents[] = {
    {"ffmpeg*"},
    {kMp3EncoderComponent},
    {"x264enc*"},
    {"x265enc*"},
    {"infozip*"},
    {"zlib*"},
    {"aacenc4", kCodecHelper},
    {"amrenc3x64", kCodecHelper},
};

// Any other component is a single file.
struct FolderComponent {
    std::string_view name;
    std::string_view mainFile; // relative to the components folder, like the other
    std::string_view otherFile;
};

// The main file need not lie inside the component's folder: "unrar" is a folder, but its library
// lies beside it in the components folder.
constexpr FolderComponent kFolderComponents[] = {
    {"unrar", "libunrar.so"},
    {"minizip2x64", "minizip2x64/libminizip.so"},
    {"7za3x64", "7za3x64/7za3x64", "7za3x64/7z.so"},
    {"zipextractingstub", "zipextractingstub/zipextractingstub"},
};

std::string ComponentsFolderPath()
{
    return PathCombine(GetAppSupportFolder(), "Qor Software/Components");
}

// The file or folder that a component is installed as.
std::string EntryName(std::string_view name)
{
    return std::string(name).append(name == "libunrarx64" ? ".so" : "");
}

std::optional<std::string> FindSystemComponent(std::string_view name)
{
    for (const SystemComponent& component : kSystemComponents) {
        if (!MatchesWildcard(name, component.pattern))
            continue;
        if (component.program.empty())
            return GetExecutablePath();
        // A helper that is not there does not end the search, so the name can still be found among
        // the installed components.
        if (std::string path = PathCombine(GetHelperFolder(), component.program); FileExists(path))
            return path;
    }
    return std::nullopt;
}

// A regular file under the entry's name is the component itself. A folder counts only if it is
// listed in kFolderComponents and its files exist: for "7za3x64" both the program and "7z.so" must
// be there, or the component is taken as missing.
std::optional<std::string> FindInstalledComponent(std::string_view name)
{
    const std::string folder = ComponentsFolderPath();
    const std::string entry = PathCombine(folder, EntryName(name));
    if (IsRegularFile(entry))
        return entry;

    const auto kind = std::ranges::find(kFolderComponents, name, &FolderComponent::name);
    if (!IsFolder(entry) || kind == std::end(kFolderComponents) || !FileExists(PathCombine(folder, kind->otherFile)))
        return std::nullopt;
    const std::string mainFile = PathCombine(folder, kind->mainFile);
    return FileExists(mainFile) ? std::optional(mainFile) : std::nullopt;
}

void MakePrivateAndExecutable(const fs::path& path)
{
    std::error_code ignored;
    // Setting permissions follows a link, so without this check the target of a link, perhaps
    // outside the folder, would be changed.
    if (fs::is_symlink(path, ignored))
        return;
    // The rights come before the listing, because a folder that its owner may not read could not
    // be listed. For a plain file the listing fails, the error is ignored and the loop does not
    // run.
    fs::permissions(path, fs::perms::owner_all, ignored);
    for (const fs::directory_entry& entry : fs::directory_iterator(path, ignored))
        MakePrivateAndExecutable(entry.path());
}

// The largest set of codec libraries, unpacked, with room to grow; a package that would take more is refused.
constexpr uint64_t kMaxComponentBytes = uint64_t{1} << 30;

// Components are put together here and then moved into place, so that nobody finds half of one.
class Staging {
public:
    explicit Staging(std::string_view name) : m_entryName(EntryName(name))
    {
        // Staging folders that earlier runs left behind are cleared before a new one is made. If
        // the components folder cannot be had, no staging folder is made, so callers test the
        // object before using it.
        if (const auto folder = GetComponentsFolder()) {
            DeleteAbandonedTemporaryFolders(*folder);
            m_folder = TemporaryFolder(*folder, ".install");
        }
    }

    // This test also creates the contents folder, which unpacking, copying and publishing rely on,
    // so it has to come before them.
    explicit operator bool() const { return bool(m_folder) && CreateFolderRecursive(Contents()); }
    // Files put here lie beside the contents folder, not in it, so a downloaded package is never
    // published along with what it holds.
    std::string Scratch(std::string_view name) const { return PathCombine(m_folder.Path(), name); }
    std::string Contents() const { return Scratch("contents"); }
    std::string Entry() const { return PathCombine(Contents(), m_entryName); }

    TaskResult Unpack(LTaskContext& task, const std::string& zipPath) const
    {
        if (const TaskResult result = ExtractZipTask(task, zipPath, Contents(), kMaxComponentBytes);
            result != TaskResult::Done)
            return result;
        // A package may name its top entry after itself instead of the component. For "unrar" from
        // "unrari.zip", an entry "unrari" is renamed to "unrar"; if neither is there, the package
        // is of no use.
        if (!FileExists(Entry()) && !MovePath(PathCombine(Contents(), GetFileTitle(zipPath)), Entry()))
            return TaskResult::Failed;
        if (IsFolder(Entry()))
            DeleteFolderTree(PathCombine(Entry(), "InstallComponent.app"));
        return TaskResult::Done;
    }

    // The entry that makes the component count as installed goes last.
    bool Publish() const
    {
        // The rights are set while everything is still in staging, so whatever appears in the
        // components folder already has them.
        MakePrivateAndExecutable(Contents());
        for (const std::string& name : LDirectoryIterator(Contents())) {
            // One failure stops the rest, and the main entry is then not moved. Companions that
            // were moved before it stay where they are.
            if (name != m_entryName && !Publish(name))
                return false;
        }
        return Publish(m_entryName);
    }

private:
    // Replaces whatever has this name in the components folder. The old entry must be gone before
    // the new one is moved in, so for a moment there is neither.
    bool Publish(const std::string& name) const
    {
        const std::string target = PathCombine(ComponentsFolderPath(), name);
        return DeleteFolderTree(target) && MovePath(PathCombine(Contents(), name), target);
    }

    std::string m_entryName;
    TemporaryFolder m_folder;
};

// Unpacking and publishing report their own failures.
HttpResponse DownloadComponentZip(LTaskContext& task, Server server, std::string_view name)
{
    // Codec libraries and programs, packed; the time lets a slow line fetch the largest.
    constexpr HttpLimits kPackageLimits{.maxBytes = uint64_t{128} << 20, .deadlineMs = 30 * 60'000};

    // The name of the package is the component's name with an "i" added: "mp3el5x64" is fetched as
    // "mp3el5x64i.zip".
    const std::string package = FormatString("%si.zip", name);
    const std::optional<std::string> url = BuildServerUrl(server, FormatString("/components/mac/%U", package));
    const Staging staging(name);
    if (!url || !staging)
        return {};

    // This is done only when the signature matches, so nothing is unpacked from a package that
    // failed the check.
    HttpResponse download = DownloadSignedPackage(task, *url, staging.Scratch(package), kPackageLimits);
    if (download.result == TaskResult::Done)
        download.result = staging.Unpack(task, staging.Scratch(package));
    if (download.result != TaskResult::Done)
        return download;
    // Moving the files is not enough: the usual lookup must also find the component, which catches
    // a package that lacks one of the files it needs.
    if (staging.Publish() && FindComponent(name))
        return download;
    // Takes away the entry that would make the component count as installed, so a later attempt
    // starts afresh.
    DeleteFolderTree(PathCombine(ComponentsFolderPath(), EntryName(name)));
    return {};
}

std::optional<double> FetchComponentVersion(LTaskContext& task, std::string_view name)
{
    constexpr size_t kMaxReplyBytes = 2048;
    constexpr int kTimeoutMs = 25'000;
    const auto url = BuildServerUrl(Server::Components, FormatString("/versions/components/%U_mac.txt", name));
    if (!url)
        return std::nullopt;
    // Takes the number after "version=" in the reply, so "version=2.5" gives 2.5, which is then
    // stored as "2.50".
    return StringToDouble(SkipPast(HttpGetToBuffer(task, *url, kMaxReplyBytes, kTimeoutMs).body, "version="));
}

// Without a version the setting stays as it was; the installation itself still counts as done.
void StoreComponentVersion(LTaskContext& task, std::string_view name)
{
    if (const std::optional<double> version = FetchComponentVersion(task, name))
        WriteSharedSetting("ComponentVersions", name, FormatString("%.2f", *version));
}

TaskResult DownloadComponent(LTaskContext& task, std::string_view name)
{
    HttpResponse download = DownloadComponentZip(task, Server::Components, name);
    // Only a failure leads to the second server; a cancel must not start another download. Both
    // responses go into the result, so that the message can describe them.
    if (download.result == TaskResult::Failed)
        download = AfterRetry(download, DownloadComponentZip(task, Server::FallbackDownload, name));
    if (download.result == TaskResult::Done)
        StoreComponentVersion(task, name);
    if (download.result != TaskResult::Failed)
        return download.result;
    return task.ErrorF("%s", DescribeDownloadFailure(FormatString("Error downloading component %s", name), download));
}

void InstallBundledComponent(const std::string& path)
{
    std::string name = GetFileTitle(path);
    // An entry of this name is passed over before the suffix is looked at.
    if (name == "arm64")
        return;
    // The last letter names the processor that the package is for.
    if (name.ends_with('i') || name.ends_with('a'))
        name.pop_back();
    // An empty folder holds nothing to install, and a component that can already be found is left
    // as it is.
    if (!IsPlainFileName(name) || FindComponent(name) || (IsFolder(path) && LDirectoryIterator(path).Names().empty()))
        return;

    LSilentTaskContext task;
    const Staging staging(name);
    if (!staging)
        return;
    // A folder is copied whole, a zip file is unpacked, and any other file is itself the
    // component. All three end up as the staged entry, so publishing is the same for each.
    const bool staged = IsFolder(path)               ? CopyFolderTree(path, staging.Entry())
                        : HasExtension(path, ".zip") ? staging.Unpack(task, path) == TaskResult::Done
                                                     : CopyFileReplacing(path, staging.Entry());
    if (staged)
        staging.Publish();
}

} // namespace

std::optional<std::string> GetComponentsFolder()
{
    const std::string folder = ComponentsFolderPath();
    return CreateFolderRecursive(folder, FolderAccess::Private) ? std::optional(folder) : std::nullopt;
}

std::optional<std::string> FindComponent(std::string_view name)
{
    // The name becomes part of a path, so it is checked before any lookup.
    if (!IsPlainFileName(name))
        return std::nullopt;
    const std::optional<std::string> provided = FindSystemComponent(name);
    return provided ? provided : FindInstalledComponent(name);
}

std::optional<std::string> EnsureComponent(LTaskContext& task, std::string_view name)
{
    if (!FindComponent(name))
        InstallComponentLocked(task, name);
    // The result of the installation is not needed here, because only a component that can now be
    // found is of use to the caller.
    return FindComponent(name);
}

TaskResult InstallComponentLocked(LTaskContext& task, std::string_view name)
{
    constexpr int kLockRetryMs = 50;
    task.SetStatusText("Download install-on-demand", 0);
    task.SetStatusText(name, 1);

    // The lock is taken on the components folder itself, through a descriptor that stays open
    // until this method returns. It therefore covers the whole download, the unpacking and the
    // publishing.
    const Descriptor lock = OpenForReading(GetComponentsFolder().value_or(""));
    if (!lock || !IsPlainFileName(name))
        return task.ErrorF("Error downloading component %s", name);
    // Going on without the lock would let two processes download and publish the same component at once.
    while (!LockFileWithRetry(lock.Get(), LockKind::Exclusive, 0)) {
        // EWOULDBLOCK means that somebody else holds the lock, which is worth waiting for. Any
        // other error would come back on every try, so it ends the loop.
        if (errno != EWOULDBLOCK)
            return task.ErrorF("Error downloading component %s", name);
        if (task.WaitForStop(kLockRetryMs))
            return TaskResult::Cancelled;
    }
    // Looks again now that the lock is held, since the process that had it before may have
    // installed this very component.
    return FindComponent(name) ? TaskResult::Done : DownloadComponent(task, name);
}

void InstallBundledComponents()
{
    InstallBundledComponents(PathCombine(GetResourcesFolder(), "components"));
}

void InstallBundledComponents(const std::string& folder)
{
    for (const std::string& name : LDirectoryIterator(folder))
        InstallBundledComponent(PathCombine(folder, name));
}

void FixComponentPermissions()
{
    MakePrivateAndExecutable(ComponentsFolderPath());
}

} // namespace tolvane
