// The chapter points of one video title, and the forms in which their times are shown, typed and stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Milliseconds from the start of the title: ascending, distinct and never negative.
class LChapterList {
public:
    static constexpr size_t kMaxPoints = 99;

    // Also the rate of the frame times in the project files that did not say theirs.
    static constexpr double kDefaultFrameRate = 25;

    LChapterList() = default;
    explicit LChapterList(double frameRate) { SetFrameRate(frameRate); }

    double GetFrameRate() const { return m_frameRate; }
    void SetFrameRate(double frameRate) { m_frameRate = frameRate > 0 ? frameRate : kDefaultFrameRate; }

    const std::vector<int64_t>& GetItems() const { return m_points; }
    size_t GetCount() const { return m_points.size(); }
    bool Contains(int64_t timeMs) const;

    // False when the time is there already or negative, or the list is full.
    bool InsertSorted(int64_t timeMs);

    // A point that does not exist is ignored.
    void RemoveAt(size_t index);
    void RemoveTime(int64_t timeMs);
    void Clear() { m_points.clear(); }

    // "h:mm:ss.ff" and a frame number, at this list's rate. Chapter files are exported as times, so nothing writes
    // frame numbers; FormatFrameCount stays as the inverse of ParseFrameCount, which imports them.
    // The frames of "h:mm:ss.ff" are the pictures that begin in that second, counted from the first, so that a time
    // comes back as the time of the picture nearest it, at 29.97 a second as at 25.
    std::string FormatTimeFrames(int64_t timeMs) const;
    std::string FormatFrameCount(int64_t timeMs) const;
    std::optional<int64_t> ParseFrameTime(std::string_view text) const;
    int64_t ParseFrameCount(std::string_view text) const;

    // A chapter file has one point on each line: "h:mm:ss.mmm" or a frame number. Importing passes over other lines
    // and points beyond the video, and adds the point 0. A file that cannot be read, or has no line of either form,
    // gives false and leaves the list as it was. `leftOut` takes the points inside the video that found the list full,
    // in ascending order.
    [[nodiscard]] bool ImportFile(const std::string& path, int64_t videoLengthMs,
                                  std::vector<int64_t>* leftOut = nullptr);
    [[nodiscard]] bool ExportFile(const std::string& path) const;
    std::optional<int64_t> ParseFileLine(std::string_view line) const;

    // How far beyond the end of the video a time in a file may lie.
    int64_t GetHalfFrameMs() const { return int64_t(500 / m_frameRate); }

    bool operator==(const LChapterList&) const = default;

private:
    // Picture n begins at n × 1000 / rate ms.
    int64_t FirstPictureOfSecond(int64_t second) const;

    double m_frameRate = kDefaultFrameRate;
    std::vector<int64_t> m_points;
};

// Players need more than two seconds between points, and between the last point and the end.
bool AreChapterPointsSpaced(const LChapterList& list, int64_t videoLengthMs);

// Drops the points that are too close, but never the first.
void PruneChapterPoints(LChapterList& list, int64_t videoLengthMs);

// "h:mm:ss.mmm", as FormatTimeHmsMillis writes it.
std::optional<int64_t> ParseMillisecondTime(std::string_view text);

} // namespace tolvane
