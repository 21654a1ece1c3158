// Calendar time: seconds since 1970, and their dates in local time and UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Seconds since 1970.
using LDateTime = int64_t;

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

struct CalendarTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LDateTime GetCurrentTime();
CalendarTime ToLocalTime(LDateTime time);
CalendarTime ToUtcTime(LDateTime time);

// From local time.
LDateTime MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Adds calendar months, not days: the same local time of day, on a day that the new month has.
LDateTime AddDaysToTime(LDateTime time, int months);

// "2024-02-29" and "13:05:00", in local time; a year below 70 is in this century. An empty date gives 0.
std::optional<LDateTime> ParseDateTime(std::string_view date, std::string_view time);

// "2024-02-29" and "13-05-00", in local time.
std::string FormatDateYmd(LDateTime time);
std::string FormatTimeDashed(LDateTime time);

LDateTime GetBuildDate();

} // namespace tolvane
