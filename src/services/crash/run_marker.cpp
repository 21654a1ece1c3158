#include "services/crash/run_marker.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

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
    Descriptor file(open(GetRunMarkerPath().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file)
        return RemoveStaleRunMarker();
    if (LockFileWithRetry(file.Get(), LockKind::Exclusive, 0)) {
        WriteAll(file.Get(), MarkerRecord::Now().Bytes());
        m_file = std::move(file);
    }
    return false;
}

void RunMarker::Clear()
{
    if (m_file)
        DeleteFile(GetRunMarkerPath());
    m_file.Close();
}

} // namespace tolvane
