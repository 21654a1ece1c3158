/*
 * Keeps a title's chapter points sorted and converts their times between milliseconds, clock texts
 * and picture numbers. Formatting and parsing of frame times share FirstPictureOfSecond, so both
 * count a second's frames from the same picture. An import collects its points in a separate list,
 * which replaces this one once a line has proved to be a time.
 */
#include "authoring/model/chapter_list.h"

#include "base/file.h"
#include "base/format.h"
#include "base/text.h"
#include "base/time_text.h"

#include <cmath>
#include <set>

namespace tolvane {
namespace {

constexpr int64_t kMinSpacingMs = 2000;

// A rate such as 30000/1001 is not exact in a double: whole seconds of it are a hair off the pictures that begin them.
constexpr double kRateSlack = 1e-6;

struct ClockTime {
    int64_t seconds = 0;
    int64_t fraction = 0; // frames or milliseconds
};

std::string FormatClockTime(bool negative, ClockTime time, int fractionDigits)
{
    return FormatString("%s%d:%.2d:%.2d.%.*d", negative ? "-" : "", time.seconds / 3600, time.seconds / 60 % 60,
                        time.seconds % 60, fractionDigits, time.fraction);
}

// One or two digits of hours, then ":mm:ss." and the fraction.
std::optional<ClockTime> ParseClockTime(std::string_view text, size_t fractionDigits)
{
    // A digit here is the highest that may stand in its place.
    const std::string longest = "99:59:59." + std::string(fractionDigits, '9');
    // A one-digit hour gets a leading zero, so the fields have fixed positions: "1:02:03.04"
    // becomes "01:02:03.04", which is 3723 seconds and fraction 4. Other lengths fail the
    // comparison below.
    const std::string padded = (text.size() + 1 == longest.size() ? "0" : "") + std::string(text);
    const auto fits = [](char c, char highest) { return IsDigit(highest) ? IsDigit(c) && c <= highest : c == highest; };
    if (!std::ranges::equal(padded, longest, fits))
        return std::nullopt;

    const auto numberAt = [&](size_t position) { return ParseNumber(padded.substr(position)); };
    return ClockTime{numberAt(0) * 3600 + numberAt(3) * 60 + numberAt(6), numberAt(9)};
}

bool IsFrameLine(std::string_view line)
{
    line = Trim(line);
    return !line.empty() && IsDigit(line.front()) && line.find(':') == std::string_view::npos;
}

} // namespace

int64_t LChapterList::FirstPictureOfSecond(int64_t second) const
{
    // At 30000/1001, second 1 gives 29.97 and so begins with picture 30. Second 1001 should give
    // exactly 30000; without the slack, a product a hair above that would round up to 30001.
    return int64_t(std::ceil(double(second) * m_frameRate - kRateSlack));
}

bool LChapterList::Contains(int64_t timeMs) const
{
    return std::ranges::binary_search(m_points, timeMs);
}

bool LChapterList::InsertSorted(int64_t timeMs)
{
    if (timeMs < 0 || m_points.size() == kMaxPoints || Contains(timeMs))
        return false;
    // Inserting at the lower bound keeps the order that the binary search in Contains needs.
    m_points.insert(std::ranges::lower_bound(m_points, timeMs), timeMs);
    return true;
}

void LChapterList::RemoveAt(size_t index)
{
    if (index < m_points.size())
        m_points.erase(m_points.begin() + ptrdiff_t(index));
}

void LChapterList::RemoveTime(int64_t timeMs)
{
    std::erase(m_points, timeMs);
}

std::string LChapterList::FormatTimeFrames(int64_t timeMs) const
{
    // Works on the nearest picture, not on the time: at 25 a second, 1500 ms is 37.5, rounded to
    // picture 38, which is frame 13 of second 1, "0:00:01.13".
    const int64_t picture = std::llround(double(std::abs(timeMs)) * m_frameRate / 1000);
    auto second = int64_t(double(picture) / m_frameRate);
    // The division can land just below a whole second. These loops settle on the second whose
    // first picture is the last one not after this picture, so the frame is not negative.
    while (FirstPictureOfSecond(second + 1) <= picture)
        ++second;
    while (second > 0 && FirstPictureOfSecond(second) > picture)
        --second;
    return FormatClockTime(timeMs < 0, {second, picture - FirstPictureOfSecond(second)}, 2);
}

std::string LChapterList::FormatFrameCount(int64_t timeMs) const
{
    // Rounds up because ParseFrameCount rounds down: at 29.97, frame 1 is read as 33 ms, and 33 ms
    // is 0.99 frames, which must give 1 again.
    return FormatString("%s%d", timeMs < 0 ? "-" : "",
                        int64_t(std::ceil(double(std::abs(timeMs)) * m_frameRate / 1000)));
}

std::optional<int64_t> LChapterList::ParseFrameTime(std::string_view text) const
{
    const std::optional<ClockTime> time = ParseClockTime(text, 2);
    // At 25 a second the frames run from 00 to 24, so ".25" is refused.
    if (!time || double(time->fraction) >= m_frameRate)
        return std::nullopt;
    const int64_t picture = FirstPictureOfSecond(time->seconds) + time->fraction;
    // The slack keeps a whole millisecond that came out a hair low from being cut to the one
    // before.
    return int64_t(double(picture) * 1000 / m_frameRate + kRateSlack);
}

int64_t LChapterList::ParseFrameCount(std::string_view text) const
{
    return int64_t(ParseInt(text) * 1000.0 / m_frameRate);
}

std::optional<int64_t> LChapterList::ParseFileLine(std::string_view line) const
{
    return IsFrameLine(line) ? ParseFrameCount(line) : ParseMillisecondTime(Trim(line));
}

bool LChapterList::ImportFile(const std::string& path, int64_t videoLengthMs, std::vector<int64_t>* leftOut)
{
    const std::string text = ReadTextFileUtf8(path).value_or("");

    LChapterList imported(m_frameRate);
    // Takes one of the places before any line is read, so a 0 in the file is just a duplicate.
    imported.InsertSorted(0);
    bool isChapterFile = false;
    std::set<int64_t> full;
    for (const std::string_view line : SplitLines(text)) {
        const std::optional<int64_t> time = ParseFileLine(line);
        // Set before the length is tested: a file whose points all lie beyond the video still
        // replaces the list, leaving the point 0.
        isChapterFile = isChapterFile || time;
        // Clock times get half a frame of tolerance, 20 ms at 25 a second; frame numbers get none.
        if (!time || videoLengthMs <= 0 || *time > videoLengthMs + (IsFrameLine(line) ? 0 : GetHalfFrameMs()))
            continue;
        // InsertSorted also refuses negative and duplicate times, so the other conditions single
        // out those refused for want of room.
        if (!imported.InsertSorted(*time) && imported.GetCount() == kMaxPoints && *time >= 0 &&
            !imported.Contains(*time))
            full.insert(*time);
    }
    if (isChapterFile)
        *this = std::move(imported);
    if (leftOut)
        leftOut->assign(full.begin(), full.end());
    return isChapterFile;
}

bool LChapterList::ExportFile(const std::string& path) const
{
    std::string text;
    for (const int64_t point : m_points)
        text += FormatTimeHmsMillis(point) + '\n';
    return WriteWholeFile(path, text);
}

bool AreChapterPointsSpaced(const LChapterList& list, int64_t videoLengthMs)
{
    LChapterList pruned = list;
    PruneChapterPoints(pruned, videoLengthMs);
    return pruned == list;
}

void PruneChapterPoints(LChapterList& list, int64_t videoLengthMs)
{
    const std::vector<int64_t>& points = list.GetItems();
    for (size_t i = 1; i < points.size();) {
        // After a removal the next point moves to index i and is measured against the last one
        // kept: of 0, 1500 and 3000 in a long video, 1500 goes and 3000 stays. A gap of exactly
        // 2000 is too short.
        if (points[i] - points[i - 1] > kMinSpacingMs && videoLengthMs - points[i] > kMinSpacingMs)
            ++i;
        else
            list.RemoveAt(i);
    }
}

std::optional<int64_t> ParseMillisecondTime(std::string_view text)
{
    const std::optional<ClockTime> time = ParseClockTime(text, 3);
    return time ? std::optional(time->seconds * 1000 + time->fraction) : std::nullopt;
}

} // namespace tolvane
