/*
 * Queries, lists, copies, moves and deletes paths with a mix of POSIX calls and std::filesystem,
 * giving failure by the return value and its reason in errno. Questions about type, size and
 * identity go through GetFileInfo, which follows links; code that must see a link itself uses
 * lstat or symlink_status. Copying recurses between CopyEntry and CopyFolderTree with
 * CopyFileReplacing at the leaves, and MovePath falls back on the same path across volumes. A
 * temporary folder is told from an abandoned one by a lock: its owner holds a shared one, and the
 * clean-up must gain an exclusive one before it deletes.
 */
#include "base/file_system.h"

#include "base/c_handle.h"
#include "base/file.h"
#include "base/memory_shortage.h"
#include "base/path.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// No folder of the user's has this in its name.
constexpr const char* kTemporaryFolderMark = ".tolvane-temp-";

constexpr size_t kCopyBlockBytes = 1024 * 1024;

// Carries the error_code of a std::filesystem call over to errno, where callers look for the
// reason. Success sets errno to 0.
bool Succeeded(const std::error_code& error)
{
    errno = error.value();
    return !error;
}

// Unlike FileExists, it also sees a link that leads nowhere.
bool NameIsTaken(const std::string& path)
{
    struct stat status = {};
    return lstat(path.c_str(), &status) == 0;
}

// Climbs until something exists: for /a/b/c where just /a is there, it gives /a. The size check
// ends the climb at "/".
std::string NearestExistingPath(const std::string& path)
{
    std::string existing = GetAbsolutePath(path);
    while (existing.size() > 1 && !FileExists(existing))
        existing = GetFolderPath(existing);
    return existing;
}

// Gives the owner full access to a folder before listing it, since one without read and search
// permission cannot be walked. The status is taken without following links, so a link to a folder
// outside the tree leaves that folder's permissions alone.
void MakeFoldersWritable(const fs::path& folder)
{
    std::error_code ignored;
    if (!fs::is_directory(fs::symlink_status(folder, ignored)))
        return;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
        MakeFoldersWritable(entry.path());
}

bool CopyEntry(const std::string& source, const std::string& target)
{
    std::error_code error;
    if (!fs::is_symlink(source, error))
        return IsFolder(source) ? CopyFolderTree(source, target) : CopyFileReplacing(source, target);
    // copy_symlink fails when the name is taken, so an earlier file or link has to go first.
    DeleteFile(target);
    fs::copy_symlink(source, target, error);
    return Succeeded(error);
}

// With O_NOFOLLOW a link in the folder's place fails to open, and the descriptor is then empty.
Descriptor OpenFolder(const std::string& path)
{
    return Descriptor(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

namespace {

FileState ToFileState(const struct stat& status)
{
    // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2'000'000'005. Changes
    // within one second can differ where the volume records finer times.
    constexpr int64_t kNsPerSecond = 1'000'000'000;
    return {status.st_dev, status.st_ino, uint64_t(status.st_size),
            int64_t(status.st_mtim.tv_sec) * kNsPerSecond + status.st_mtim.tv_nsec};
}

} // namespace

std::optional<FileState> GetFileState(int descriptor)
{
    struct stat status = {};
    return fstat(descriptor, &status) == 0 ? std::optional(ToFileState(status)) : std::nullopt;
}

std::optional<FileState> GetFileState(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? std::optional(ToFileState(status)) : std::nullopt;
}

std::optional<FileInfo> GetFileInfo(const std::string& path)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    const FileInfo::Kind kind = S_ISREG(status.st_mode)   ? FileInfo::Kind::Regular
                                : S_ISDIR(status.st_mode) ? FileInfo::Kind::Folder
                                                          : FileInfo::Kind::Special;
    return FileInfo{kind, uint64_t(status.st_size), status.st_mtime, status.st_dev, status.st_ino};
}

bool FileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

bool IsRegularFile(const std::string& path)
{
    const auto info = GetFileInfo(path);
    return info && info->kind == FileInfo::Kind::Regular;
}

bool IsFolder(const std::string& path)
{
    const auto info = GetFileInfo(path);
    return info && info->kind == FileInfo::Kind::Folder;
}

// Two names of one file, by hard link or symbolic link, count as the same. When either path cannot
// be examined the answer is false.
bool IsSameFile(const std::string& a, const std::string& b)
{
    const auto first = GetFileInfo(a);
    const auto second = GetFileInfo(b);
    return first && second && first->device == second->device && first->inode == second->inode;
}

std::optional<uint64_t> GetFileSize(const std::string& path)
{
    const auto info = GetFileInfo(path);
    return info ? std::optional(info->size) : std::nullopt;
}

std::string GetRealPath(const std::string& path)
{
    const CHandle<char, free> real(realpath(path.c_str(), nullptr));
    return real ? real.get() : "";
}

bool IsFileLocked(const std::string& path)
{
    const Descriptor file = OpenForReading(path);
    // Tries for the lock without waiting. Just EWOULDBLOCK means that someone else holds it; a
    // file that cannot be opened counts as not locked. A lock gained by the attempt ends when the
    // descriptor closes on return.
    return file && !LockFileWithRetry(file.Get(), LockKind::Exclusive, 0) && errno == EWOULDBLOCK;
}

LDirectoryIterator::LDirectoryIterator(const std::string& folder, std::string_view pattern)
{
    const CHandle<DIR, closedir> listing(opendir(folder.c_str()));
    if (!listing)
        return;
    // readdir returns null both at the end and on failure, and errno alone tells them apart. It is
    // cleared before each call because the work in the loop may set it.
    errno = 0;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && name != "__MACOSX" && MatchesWildcard(name, pattern))
            m_names.emplace_back(name);
        errno = 0;
    }
    m_ok = errno == 0;
    std::ranges::sort(m_names);
}

std::optional<LStringList> ListFolder(const std::string& folder)
{
    LStringList names;
    std::error_code error;
    // increment(error) reports a failure in mid-listing, where ++ would throw. Such a failure
    // discards the names gathered so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        names.push_back(entry->path().filename());
    if (error) {
        errno = error.value();
        return std::nullopt;
    }
    std::ranges::sort(names);
    return names;
}

// Makes the parents first: for /a/b/c with just /a present, /a/b is made and then /a/b/c. The
// access applies to each folder made on the way, while those already there keep their permissions.
bool CreateFolderRecursive(const std::string& path, FolderAccess access)
{
    if (path.empty() || IsFolder(path))
        return !path.empty();
    // A folder above that cannot be made gives the reason, not the "No such file or directory" of the next one.
    if (const std::string parent = GetFolderPath(path); !parent.empty() && !CreateFolderRecursive(parent, access))
        return false;
    if (mkdir(path.c_str(), access == FolderAccess::Private ? S_IRWXU : ACCESSPERMS) == 0)
        return true;
    // Another process may have made the folder since the check above, which is as good as making
    // it here.
    if (errno == EEXIST) {
        if (IsFolder(path))
            return true;
        errno = ENOTDIR; // a file is in its place
    }
    return false;
}

bool DeleteFile(const std::string& path)
{
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool DeleteFolderTree(const std::string& path)
{
    std::error_code error;
    fs::remove_all(path, error);
    // Entries cannot be removed from a folder without write permission, so the tree is opened up
    // and the removal tried once more.
    if (error == std::errc::permission_denied) {
        MakeFoldersWritable(path);
        fs::remove_all(path, error);
    }
    return Succeeded(error);
}

bool CopyFileReplacing(const std::string& source, const std::string& target)
{
    LBufferedFileReader in(source);
    struct stat status = {};
    if (!in.IsOpen() || fstat(in.GetDescriptor(), &status) != 0) {
        errno = in.Error();
        return false;
    }

    FileWriter out(target, FileWriter::Mode::Replace);
    // One byte more than the size lets a small file end in one read: 10 bytes in a block of 11
    // come back short and stop the loop. It also keeps the block from being empty for an empty
    // file, where a count of 0 would equal the block size for ever.
    LByteBuffer block(std::min(kCopyBlockBytes, size_t(status.st_size) + 1));
    for (size_t count = block.size(); count == block.size() && out.Ok();) {
        count = in.Read(block);
        out.Write(ByteSpan(block).first(count));
    }
    // The buffer must be written out before the time is set, because a later write would change
    // the time again. A target that exists and is not a regular file keeps its own permissions and
    // time.
    if (out.Flush() && (IsRegularFile(target) || !FileExists(target))) {
        // The owner can write to the copy even when the source is read-only: 0444 becomes 0644.
        fchmod(out.GetDescriptor(), (status.st_mode & ACCESSPERMS) | S_IWUSR);
        futimens(out.GetDescriptor(), std::array{status.st_atim, status.st_mtim}.data());
    }
    // After a read error Close() is not reached, so the writer's destructor abandons the
    // replacement and the old target stays.
    const bool copied = in.Error() == 0 && out.Close();
    errno = in.Error() != 0 ? in.Error() : out.Error();
    return copied;
}

bool CopyFolderTree(const std::string& source, const std::string& target)
{
    const LDirectoryIterator names(source);
    if (!names.Ok() || !CreateFolderRecursive(target))
        return false;
    // A target that is the source or lies inside it would be copied into itself. The added slashes
    // keep /a/bc from passing for a folder inside /a/b. The target is created before this test
    // because GetRealPath needs it to exist.
    if ((GetRealPath(target) + '/').starts_with(GetRealPath(source) + '/')) {
        errno = EINVAL;
        return false;
    }
    return std::ranges::all_of(names, [&](const std::string& name) {
        return CopyEntry(PathCombine(source, name), PathCombine(target, name));
    });
}

bool MovePath(const std::string& source, const std::string& target)
{
    // rename fails with EXDEV between volumes. DeleteFolderTree also removes a single file or
    // link, so it serves whatever CopyEntry copied.
    return rename(source.c_str(), target.c_str()) == 0 ||
           (errno == EXDEV && CopyEntry(source, target) && DeleteFolderTree(source));
}

std::string MakeUniquePath(std::string_view folder, std::string_view title, std::string_view extension)
{
    std::string path = PathCombine(folder, title, extension);
    for (int number = 0; NameIsTaken(path); ++number)
        path = PathCombine(folder, std::string(title) + '_' + IntToString(number), extension);
    return path;
}

std::optional<uint64_t> GetFreeSpace(const std::string& path)
{
    struct statvfs volume = {};
    if (statvfs(NearestExistingPath(path).c_str(), &volume) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4'096'000.
    return uint64_t(volume.f_bavail) * volume.f_frsize;
}

std::string GetVolumeMountPoint(const std::string& path)
{
    const auto deviceOf = [](const std::string& item) { return GetFileInfo(item).value_or(FileInfo()).device; };
    std::string point = GetRealPath(NearestExistingPath(path));
    // Climbs while the parent is on the same device. With a volume mounted at /home, /home/u/x
    // climbs to /home and stops, since "/" has another device number. Links are resolved first
    // because they may lead to another volume.
    while (point.size() > 1 && deviceOf(GetFolderPath(point)) == deviceOf(point))
        point = GetFolderPath(point);
    return point;
}

TemporaryFolder::TemporaryFolder(const std::string& parent, std::string_view prefix)
{
    constexpr int kLockWaitMs = 1000;
    while (m_path.empty() && CreateFolderRecursive(parent)) {
        std::string path = PathCombine(parent, std::string(prefix) + kTemporaryFolderMark + "XXXXXX");
        if (!mkdtemp(path.data()))
            return;
        // The descriptor stays in m_lock for the life of the object, and the lock with it. If a
        // clean-up took the folder before the lock was gained, the path is gone and the loop makes
        // a new one.
        m_lock = OpenFolder(path);
        LockFileWithRetry(m_lock.Get(), LockKind::Shared, kLockWaitMs);

        // Until it was locked, another process could take it for abandoned.
        if (IsFolder(path))
            m_path = std::move(path);
    }
}

// The folder held so far ends up in `taken` and is deleted on return. Moving an object to itself
// leaves it as it was.
TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
    TemporaryFolder taken(std::move(other));
    Swap(taken);
    return *this;
}

void TemporaryFolder::Swap(TemporaryFolder& other) noexcept
{
    std::swap(m_path, other.m_path);
    std::swap(m_lock, other.m_lock);
}

// The body runs before m_lock is destroyed, so the folder is still marked as in use while it is
// being emptied.
TemporaryFolder::~TemporaryFolder()
{
    // Where walking it runs out of memory, what is left goes at the next start, as after a kill.
    if (!m_path.empty())
        (void)RunsWithinMemory([this] { DeleteFolderTree(m_path); });
}

void DeleteAbandonedTemporaryFolders(const std::string& parent)
{
    for (const std::string& name : LDirectoryIterator(parent, std::string("*") + kTemporaryFolderMark + "??????")) {
        const std::string path = PathCombine(parent, name);
        const Descriptor folder = OpenFolder(path);
        struct stat status = {};
        // An empty descriptor fails at fstat and is passed over, as is another user's folder. The
        // exclusive lock cannot be had while an owner holds its shared one.
        if (fstat(folder.Get(), &status) == 0 && status.st_uid == geteuid() &&
            LockFileWithRetry(folder.Get(), LockKind::Exclusive, 0))
            DeleteFolderTree(path);
    }
}

} // namespace tolvane
