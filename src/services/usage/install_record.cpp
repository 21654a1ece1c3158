/*
 * Compares the recorded install date and version with the running executable, and writes them anew
 * when an installation is recorded. The first install date is kept apart from the latest one, so
 * the age in days survives updates. Days of use are counted separately, by comparing calendar
 * dates.
 */
#include "services/usage/install_record.h"

#include "base/folders.h"
#include "base/product.h"
#include "base/rational.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tolvane {
namespace {

constexpr Setting<int> kDaysUsedProgram{"Settings", "DaysUsedProgram"};
constexpr Setting<int64_t> kLastCountedDay{"Settings", "DayFirstRunDate"};

std::optional<LDateTime> CreationTime(const std::string& path)
{
    struct statx status = {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0)
        return std::nullopt;
    // Not every file system keeps a creation time. The returned mask tells whether it was filled
    // in; otherwise the modification time is used.
    return status.stx_mask & STATX_BTIME ? status.stx_btime.tv_sec : status.stx_mtime.tv_sec;
}

} // namespace

bool IsInstalledCopyNewer()
{
    const LDateTime installed = kInstallDate.Get();
    // The date defaults to -1, so a missing record counts as newer. A file time that cannot be
    // read becomes 0 and does not by itself make the copy newer.
    return installed < 0 || kCurrentVersion.Get() != kProductVersion ||
           CreationTime(GetExecutablePath()).value_or(0) > installed;
}

void RecordInstallInSettings(LDateTime now)
{
    // Read first, because the last step overwrites it and the choice between a first install and
    // an update depends on it.
    const std::string previous = kCurrentVersion.Get();
    for (const char* check : {"VersionCheckAfterCrash", "LastCrashCheck", "OSCheck", "NewerVersion", "Thanks"})
        DeleteSetting("Settings", check);

    if (previous.empty())
        kOsCheckRequired.Set(true);
    else if (previous != kProductVersion)
        kPreviousVersion.Set(previous);

    kInstallDate.Set(now);
    if (kInstallDateFirst.Get() == 0)
        kInstallDateFirst.Set(now);
    kRunsSinceLastInstall.Set(0);
    kCurrentVersion.Set(kProductVersion);
}

std::optional<int> GetDaysSinceFirstInstall(LDateTime now)
{
    const LDateTime first = kInstallDateFirst.Get();
    // With rounding to the nearest day, 40 hours count as 2 days.
    return first == 0 ? std::nullopt : std::optional(int(Rescale(now - first, 1, kSecondsPerDay)));
}

void CountDaysUsedProgram(LDateTime now)
{
    // Dates are compared, not elapsed time: runs at 23:50 and 00:10 count as two days.
    if (FormatDateYmd(kLastCountedDay.Get()) == FormatDateYmd(now))
        return;
    kDaysUsedProgram.Set(kDaysUsedProgram.Get() + 1);
    kLastCountedDay.Set(now);
}

int GetDaysUsedProgram()
{
    return kDaysUsedProgram.Get();
}

} // namespace tolvane
