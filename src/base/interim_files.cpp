#include "base/interim_files.h"

#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/product.h"
#include "base/system_info.h"
#include "base/text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr std::string_view kInterimPrefix = ".part-";

// A start that finds a record being made holds its lock only for a moment.
constexpr int kRecordLockTimeoutMs = 1000;

// A record reads "host\nidentity\npath"; the path comes last, as it may hold any byte but NUL.
constexpr size_t kLongestRecord = HOST_NAME_MAX + 64 + PATH_MAX;

struct Record {
    std::string_view host;
    std::string_view identity;
    std::string_view path;
};

std::string RecordFolder()
{
    return PathCombine(PathCombine(GetStateFolder(), kProductId), "interim-files");
}

// A home folder may be shared by several machines, whose process numbers say nothing about each other.
std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof(name) - 1);
    return name;
}

std::string Identity(const struct stat& status)
{
    return FormatString("%x %x", status.st_dev, status.st_ino);
}

std::optional<Record> ParseRecord(std::string_view text)
{
    const size_t hostEnd = text.find('\n');
    const size_t identityEnd = hostEnd == std::string_view::npos ? hostEnd : text.find('\n', hostEnd + 1);
    if (identityEnd == std::string_view::npos)
        return std::nullopt;
    return Record{text.substr(0, hostEnd), text.substr(hostEnd + 1, identityEnd - hostEnd - 1),
                  text.substr(identityEnd + 1)};
}

// Its process is gone, and nobody holds the lock: not a child it forked, nor a writer in another process namespace.
bool WriterIsGone(std::string_view recordName, int record)
{
    const pid_t writer = ParseInt(recordName);
    if (writer <= 0 || kill(writer, 0) == 0 || errno != ESRCH)
        return false;
    return flock(record, LOCK_EX | LOCK_NB) == 0;
}

bool IsTheNotedFile(const Record& noted)
{
    struct stat status = {};
    return GetFileName(noted.path).starts_with(kInterimPrefix) &&
           lstat(std::string(noted.path).c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           Identity(status) == noted.identity;
}

} // namespace

std::string MakeInterimPath(const std::string& target)
{
    return PathCombine(GetFolderPath(target), FormatString("%s%d-%x", kInterimPrefix, getpid(), RandomInt()));
}

InterimFileRecord::InterimFileRecord(const std::string& path, int file)
{
    struct stat status = {};
    const std::string folder = RecordFolder();
    if (fstat(file, &status) != 0 || !CreateFolderRecursive(folder, FolderAccess::Private))
        return;
    m_recordPath = PathCombine(folder, FormatString("%d-%x", getpid(), RandomInt()));
    m_record = Descriptor(open(m_recordPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    const std::string text = HostName() + '\n' + Identity(status) + '\n' + GetAbsolutePath(path);
    if (!m_record || !LockFileWithRetry(m_record.Get(), LockKind::Exclusive, kRecordLockTimeoutMs) ||
        !WriteAll(m_record.Get(), AsBytes(text)))
        Drop();
}

InterimFileRecord& InterimFileRecord::operator=(InterimFileRecord&& other) noexcept
{
    Drop();
    m_recordPath = std::move(other.m_recordPath);
    m_record = std::move(other.m_record);
    return *this;
}

void InterimFileRecord::Drop()
{
    // Deleted before the lock goes, so that no start sees it unlocked while the interim file may still be there.
    if (m_record)
        unlink(m_recordPath.c_str());
    m_record.Close();
}

void RemoveStaleInterimFiles()
{
    const std::string folder = RecordFolder();
    const std::string host = HostName();
    for (const std::string& name : ListFolder(folder).value_or(LStringList())) {
        const std::string recordPath = PathCombine(folder, name);
        const Descriptor record(open(recordPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        LByteBuffer text(kLongestRecord);
        const std::optional<size_t> size = record ? ReadAll(record.Get(), text) : std::nullopt;
        if (!size)
            continue;
        // A record that never got its text names nothing; it only goes once its writer has.
        const std::optional<Record> noted = ParseRecord(AsText(ByteSpan(text).first(*size)));
        if ((noted && noted->host != host) || !WriterIsGone(name, record.Get()))
            continue;
        if (noted && IsTheNotedFile(*noted))
            unlink(std::string(noted->path).c_str());
        unlink(recordPath.c_str());
    }
}

} // namespace tolvane
