/*
 * Turns seconds since 1970 into calendar fields and back through the C library, converting at the
 * border between tm, with its years from 1900 and months from 0, and CalendarTime. Parsing and
 * month arithmetic hand their fields to MakeTime, and both formatters start from ToLocalTime.
 * Local results therefore depend on the time zone of the process.
 */
#include "base/date_time.h"

#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tolvane {
namespace {

constexpr int kTmFirstYear = 1900;

CalendarTime FromTm(const tm& time)
{
    return {time.tm_year + kTmFirstYear, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec};
}

} // namespace

LDateTime GetCurrentTime()
{
    return std::time(nullptr);
}

CalendarTime ToLocalTime(LDateTime time)
{
    const time_t seconds = time;
    tm fields = {};
    // A time that the library cannot convert gives the default date, 1970-01-01.
    return localtime_r(&seconds, &fields) ? FromTm(fields) : CalendarTime();
}

CalendarTime ToUtcTime(LDateTime time)
{
    const time_t seconds = time;
    tm fields = {};
    return gmtime_r(&seconds, &fields) ? FromTm(fields) : CalendarTime();
}

LDateTime MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    // With -1, mktime itself finds out whether summer time applies. It also carries over fields
    // that are out of range, so 30 February 2024 becomes 1 March.
    tm fields = {.tm_sec = second,
                 .tm_min = minute,
                 .tm_hour = hour,
                 .tm_mday = day,
                 .tm_mon = month - 1,
                 .tm_year = year - kTmFirstYear,
                 .tm_isdst = -1};
    return mktime(&fields);
}

LDateTime AddDaysToTime(LDateTime time, int months)
{
    namespace chrono = std::chrono;
    const CalendarTime from = ToLocalTime(time);
    // Year and month move first, then the day is cut to the new month's last: 31 January 2024 plus
    // 1 gives 29 February.
    const auto lastDay = (chrono::year(from.year) / from.month + chrono::months(months)) / chrono::last;
    return MakeTime(int(lastDay.year()), int(unsigned(lastDay.month())),
                    std::min(from.day, int(unsigned(lastDay.day()))), from.hour, from.minute, from.second);
}

std::optional<LDateTime> ParseDateTime(std::string_view date, std::string_view time)
{
    if (date.empty())
        return 0;

    CalendarTime at;
    if (std::sscanf(std::string(date).c_str(), "%4d-%2d-%2d", &at.year, &at.month, &at.day) != 3)
        return std::nullopt;
    // The count is ignored, so what the time lacks stays 0: "13:05" is 13:05:00.
    std::sscanf(std::string(time).c_str(), "%2d:%2d:%2d", &at.hour, &at.minute, &at.second);
    // Two-digit years: 69 becomes 2069, 70 becomes 1970.
    if (at.year < kTmFirstYear)
        at.year += at.year < 70 ? 2000 : 1900;

    const LDateTime result = MakeTime(at.year, at.month, at.day, at.hour, at.minute, at.second);
    return result == -1 ? std::nullopt : std::optional(result);
}

std::string FormatDateYmd(LDateTime time)
{
    const CalendarTime local = ToLocalTime(time);
    return FormatString("%.4d-%.2d-%.2d", local.year, local.month, local.day);
}

std::string FormatTimeDashed(LDateTime time)
{
    const CalendarTime local = ToLocalTime(time);
    return FormatString("%.2d-%.2d-%.2d", local.hour, local.minute, local.second);
}

// The date of the program file rather than the compiler's, which would make every build differ.
LDateTime GetBuildDate()
{
    return GetFileInfo(GetExecutablePath()).value_or(FileInfo()).modified;
}

} // namespace tolvane
