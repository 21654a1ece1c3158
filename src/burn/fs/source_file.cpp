#include "burn/fs/source_file.h"

#include "base/file.h"

#include <cerrno>
#include <sys/stat.h>

namespace tolvane {

BurnErrorCode SourceFile::Examine(std::string path)
{
    m_path = std::move(path);
    const Descriptor file = OpenForReading(m_path);
    struct stat status = {};
    if (!file || fstat(file.Get(), &status) != 0)
        return MakeFileError(BurnError::SourceUnreadable, m_path, errno);
    if (!S_ISREG(status.st_mode))
        return MakeFileError(BurnError::SourceUnreadable, m_path, "Not a regular file");
    m_size = uint64_t(status.st_size);
    m_modified = status.st_mtim;
    return {};
}

BurnErrorCode SourceFile::Read(uint64_t offset, MutableByteSpan out) const
{
    const Descriptor file = OpenForReading(m_path);
    const std::optional<size_t> count = file ? ReadAllAt(file.Get(), offset, out) : std::nullopt;
    struct stat status = {};
    if (!count || fstat(file.Get(), &status) != 0)
        return MakeFileError(BurnError::SourceUnreadable, m_path, errno);

    const bool unchanged = *count == out.size() && uint64_t(status.st_size) == m_size &&
                           status.st_mtim.tv_sec == m_modified.tv_sec && status.st_mtim.tv_nsec == m_modified.tv_nsec;
    if (!unchanged)
        return MakeFileError(BurnError::SourceChanged, m_path, "Modified while the disc was being written");
    return {};
}

} // namespace tolvane
