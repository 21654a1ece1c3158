#include "burn/fs/source_file.h"

#include "base/file.h"
#include "base/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tolvane {
namespace {

// The kernel cannot copy between these two files, or not this way.
bool IsUnsupportedCopy(int error)
{
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EBADF;
}

// The file systems whose files the system makes up as they are read. Those of /proc state no size; those of /sys state
// a page, whatever they give.
bool IsMadeUpAsRead(int file)
{
    struct statfs system = {};
    if (fstatfs(file, &system) != 0)
        return false;
    constexpr unsigned long kCgroupMagic = 0x27e0eb; // not in every kernel's headers under its name
    constexpr unsigned long kConfigMagic = 0x62656570;
    for (const unsigned long type :
         {(unsigned long)PROC_SUPER_MAGIC, (unsigned long)SYSFS_MAGIC, (unsigned long)DEBUGFS_MAGIC,
          (unsigned long)TRACEFS_MAGIC, (unsigned long)SECURITYFS_MAGIC, kCgroupMagic,
          (unsigned long)CGROUP2_SUPER_MAGIC, kConfigMagic}) {
        if ((unsigned long)system.f_type == type)
            return true;
    }
    return false;
}

// What can only have gone wrong on the side of the image.
bool IsWriteError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

} // namespace

BurnErrorCode SourceFile::Examine(std::string path)
{
    m_path = std::move(path);
    const Descriptor file = OpenForReading(m_path);
    struct stat status = {};
    if (!file || fstat(file.Get(), &status) != 0)
        return MakeFileError(BurnError::SourceUnreadable, m_path, errno);
    if (!S_ISREG(status.st_mode))
        return MakeFileError(BurnError::SourceUnreadable, m_path, "Not a regular file");
    // The files of /proc and /sys give their content as they are read, and do not state its size; the disc would
    // hold none of it, or a page that they do not give.
    if (char first = 0; IsMadeUpAsRead(file.Get()) || (status.st_size == 0 && read(file.Get(), &first, 1) > 0))
        return MakeFileError(BurnError::SourceUnreadable, m_path,
                             "It states no size, as the files that the system makes up as they are read");
    m_state = *GetFileState(file.Get());
    return {};
}

BurnErrorCode SourceFile::Read(uint64_t offset, MutableByteSpan out) const
{
    const Descriptor file = OpenForReading(m_path);
    const std::optional<size_t> count = file ? ReadAllAt(file.Get(), offset, out) : std::nullopt;
    if (!count)
        return MakeFileError(BurnError::SourceUnreadable, m_path, errno);
    return CheckUnchanged(file.Get(), *count == out.size());
}

std::optional<BurnErrorCode> SourceFile::CopyTo(uint64_t offset, uint64_t size, const FileWriter& image,
                                                uint64_t imageOffset) const
{
    const Descriptor source = OpenForReading(m_path);
    if (!source)
        return MakeFileError(BurnError::SourceUnreadable, m_path, errno);

    // What is all hole stays hole: the image is written into a new file, which is nothing else at first.
    const off_t data = lseek(source.Get(), off_t(offset), SEEK_DATA);
    if (data < 0 && errno != ENXIO) // ENXIO: there is only hole up to the end
        return std::nullopt;
    uint64_t copied = data < 0 || uint64_t(data) >= offset + size ? size : 0;
    // The file system takes the blocks as the pages are written back. Taking them beforehand (fallocate), a piece
    // at a time, made the copy slower and less steady.
    for (auto from = loff_t(offset), to = loff_t(imageOffset); copied < size;) {
        const ssize_t count = copy_file_range(source.Get(), &from, image.GetDescriptor(), &to, size - copied, 0);
        if (count < 0 && copied == 0 && IsUnsupportedCopy(errno))
            return std::nullopt;
        if (count < 0 && IsWriteError(errno))
            return MakeImageWriteError(image.Path(), errno);
        if (count < 0)
            return MakeFileError(BurnError::SourceUnreadable, m_path, errno);
        if (count == 0) // the file has become shorter
            break;
        copied += uint64_t(count);
    }
    return CheckUnchanged(source.Get(), copied == size);
}

BurnErrorCode SourceFile::CheckUnchanged(int file, bool complete) const
{
    const std::optional<FileState> state = GetFileState(file);
    if (!state)
        return MakeFileError(BurnError::SourceUnreadable, m_path, errno);
    // The path is opened anew for each read: a file put in the place of the examined one is not it.
    if (!complete || *state != m_state)
        return MakeSourceChangedError(m_path);
    return {};
}

BurnErrorCode MakeSourceChangedError(std::string_view path)
{
    return MakeFileError(BurnError::SourceChanged, path, "Modified while the disc was being written");
}

BurnErrorCode SourceStates::FindChanged() const
{
    for (const auto& [path, state] : m_states) {
        if (state && GetFileState(path) != state)
            return MakeSourceChangedError(path);
    }
    return {};
}

} // namespace tolvane
