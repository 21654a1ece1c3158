// Finding, listing, copying and deleting files and folders. On failure errno tells why.
#pragma once

#include "base/date_time.h"
#include "base/descriptor.h"
#include "base/text.h"

namespace tolvane {

struct FileInfo {
    enum class Kind { Regular, Folder, Special };

    Kind kind = Kind::Regular;
    uint64_t size = 0;
    LDateTime modified = 0;
    uint64_t device = 0; // with the inode, the file's identity
    uint64_t inode = 0;
};

// What tells that a file is still the one that was looked at: the same file, of the same size and time.
struct FileState {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;

    bool operator==(const FileState&) const = default;
};

std::optional<FileState> GetFileState(int descriptor);
std::optional<FileState> GetFileState(const std::string& path);

// These follow links.
std::optional<FileInfo> GetFileInfo(const std::string& path);
bool FileExists(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);
bool IsSameFile(const std::string& a, const std::string& b);
std::optional<uint64_t> GetFileSize(const std::string& path);

// With every link followed; empty when the path does not exist.
std::string GetRealPath(const std::string& path);

// True when another holder has a lock on the file.
bool IsFileLocked(const std::string& path);

// The names in a folder that match a wildcard pattern, in byte order, without ".", ".." and "__MACOSX":
//
//     for (const std::string& name : LDirectoryIterator(folder, "*.aud"))
class LDirectoryIterator {
public:
    explicit LDirectoryIterator(const std::string& folder, std::string_view pattern = "*");

    // False when the folder could not be listed.
    bool Ok() const { return m_ok; }

    const LStringList& Names() const { return m_names; }
    auto begin() const { return m_names.begin(); }
    auto end() const { return m_names.end(); }

private:
    LStringList m_names;
    bool m_ok = false;
};

// Every name in the folder but "." and "..", in byte order. Nothing when the folder cannot be listed.
std::optional<LStringList> ListFolder(const std::string& folder);

enum class FolderAccess { Default, Private };

// True when the folder exists afterwards; otherwise errno tells why the first folder that was missing is not there.
bool CreateFolderRecursive(const std::string& path, FolderAccess access = FolderAccess::Default);

// True when nothing is there afterwards. Links are deleted, never followed.
bool DeleteFile(const std::string& path);
bool DeleteFolderTree(const std::string& path);

// With the permissions and the time. A target stays as it was unless the copy is complete.
bool CopyFileReplacing(const std::string& source, const std::string& target);

// Copies what is in the source into the target, which is made when it is missing.
bool CopyFolderTree(const std::string& source, const std::string& target);

// Renames a file or a folder. Across volumes it copies, and deletes the source only after a good copy.
bool MovePath(const std::string& source, const std::string& target);

// folder/title.extension, or the first of title_0, title_1 ... that does not exist.
std::string MakeUniquePath(std::string_view folder, std::string_view title, std::string_view extension);

// Of the volume that holds the path, or would hold it.
std::optional<uint64_t> GetFreeSpace(const std::string& path);
std::string GetVolumeMountPoint(const std::string& path);

// A new folder, named after the prefix, that only this user can enter. It is deleted with all it holds when the
// object goes, or after a kill by DeleteAbandonedTemporaryFolders().
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    TemporaryFolder(const std::string& parent, std::string_view prefix);
    TemporaryFolder(TemporaryFolder&& other) noexcept { Swap(other); }
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    ~TemporaryFolder();

    // False when it could not be made.
    explicit operator bool() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    void Swap(TemporaryFolder& other) noexcept;

    std::string m_path;
    Descriptor m_lock; // tells other processes that the folder is in use
};

// Deletes the temporary folders in `parent` whose process has ended.
void DeleteAbandonedTemporaryFolders(const std::string& parent);

} // namespace tolvane
