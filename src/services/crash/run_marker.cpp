#include "services/crash/run_marker.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

// The content of the file, in the host's byte order.
struct MarkerRecord {
    int64_t seconds = 0;
    int64_t milliseconds = 0; // of the same moment, wrapped to 32 bits

    static MarkerRecord Now()
    {
        using namespace std::chrono;
        const int64_t now = duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
        return {now / 1000, static_cast<uint32_t>(now)};
    }

    MutableByteSpan Bytes() { return {reinterpret_cast<uint8_t*>(this), sizeof *this}; }
};

// False for a damaged record, and for one from before the milliseconds last wrapped, which is too long ago to ask
// about.
bool IsRecent(const MarkerRecord& record)
{
    constexpr double kToleranceMs = 2000;
    const MarkerRecord now = MarkerRecord::Now();
    const double expected = double(record.milliseconds) + (double(now.seconds) - double(record.seconds)) * 1000;
    return std::abs(expected - double(now.milliseconds)) < kToleranceMs;
}

std::string UserName()
{
    for (const char* variable : {"LOGNAME", "USER"}) {
        if (const char* name = std::getenv(variable); name && *name)
            return SanitizeFileName(name);
    }
    return {};
}

// The marker only appears under its name once it is locked and complete, so that another instance starting at the
// same moment cannot take it for a stale one. Empty when there is a marker already, or nowhere to put one.
Descriptor CreateLockedMarker(const std::string& path)
{
    Descriptor file(open(GetFolderPath(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR));
    const bool unnamed = bool(file);
    if (!file && (errno == EOPNOTSUPP || errno == EISDIR)) // then it is visible, unlocked, for a moment
        file = Descriptor(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file || !LockFileWithRetry(file.Get(), LockKind::Exclusive, 0) ||
        !WriteAll(file.Get(), MarkerRecord::Now().Bytes()))
        return {};
    const std::string name = FormatString("/proc/self/fd/%d", file.Get());
    if (unnamed && linkat(AT_FDCWD, name.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return {};
    return file;
}

} // namespace

std::string GetRunMarkerPath()
{
    return PathCombine(GetCachesFolder(), FormatString("_tolvane_rl_%s", UserName()));
}

bool RemoveStaleRunMarker()
{
    const Descriptor file = OpenForReading(GetRunMarkerPath());
    if (!file || !LockFileWithRetry(file.Get(), LockKind::Shared, 0))
        return false;
    MarkerRecord record;
    const bool complete = ReadAll(file.Get(), record.Bytes()) == sizeof record;
    DeleteFile(GetRunMarkerPath());
    return complete && IsRecent(record);
}

bool RunMarker::DetectAbnormalTermination()
{
    Clear();
    m_file = CreateLockedMarker(GetRunMarkerPath());
    return !m_file && RemoveStaleRunMarker();
}

void RunMarker::Clear()
{
    if (m_file)
        DeleteFile(GetRunMarkerPath());
    m_file.Close();
}

} // namespace tolvane
