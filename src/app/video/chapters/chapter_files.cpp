/*
 * Joins the file panels, the messages and LChapterList for importing and exporting chapter points.
 * An import runs in two steps: AskChapterFileToImport gets the path, then ImportChapterPointsFile
 * checks the times and fills the list. Export does both in one call. The two directions share one
 * remembered folder, stored only after a file has been chosen.
 */
#include "app/video/chapters/chapter_files.h"

#include "app/app_settings.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/time_text.h"
#include "gui/controls/file_panels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolvane {
namespace {

FilePanel ChapterFilePanel()
{
    return {.title = "Select file of chapter points",
            .folder = kChapterFolderSetting.Get(),
            .filter = {{"Chapter Files", "*.txt"}},
            .defaultExtension = "txt"};
}

struct PointCounts {
    int inside = 0;
    int beyond = 0;
};

// Counts the times on either side of the video's end. Half a frame past the end still counts as
// inside: with half a frame of 20 ms, a video of 60000 ms takes 60020 but not 60021. Lines that
// give no time count on neither side.
PointCounts CountPoints(std::string_view text, int64_t videoLength, const LChapterList& list)
{
    PointCounts counts;
    for (const std::string_view line : SplitLines(text)) {
        if (const std::optional<int64_t> time = list.ParseFileLine(line))
            ++(*time <= videoLength + list.GetHalfFrameMs() ? counts.inside : counts.beyond);
    }
    return counts;
}

// A file may hold thousands: the first few are named, and the others counted.
std::string DescribeLeftOutPoints(const std::vector<int64_t>& points)
{
    // Needs at least one point, as names.front() has nothing to read otherwise. Three points give
    // "A, B and C"; twelve give ten names and "and 2 more".
    constexpr size_t kMostNamed = 10;
    LStringList names;
    for (size_t i = 0; i < std::min(points.size(), kMostNamed); ++i)
        names.push_back(FormatTimeHmsMillis(points[i]));
    std::string list;
    if (points.size() > kMostNamed)
        list = Join(names, ", ") + FormatString(" and %d more", points.size() - kMostNamed);
    else if (names.size() > 1)
        list = Join(std::span(names).first(names.size() - 1), ", ") + " and " + names.back();
    else
        list = names.front();
    return FormatString("The chapter %s %s of this file %s no chapter: a title has at most %d.",
                        points.size() > 1 ? "points" : "point", list, points.size() > 1 ? "start" : "starts",
                        LChapterList::kMaxPoints);
}

} // namespace

std::optional<std::string> AskChapterFileToImport(LWindow* parent)
{
    FilePanel panel = ChapterFilePanel();
    panel.prompt = "Import";
    const std::optional<std::string> path = ShowOpenFileDialog(parent, panel);
    if (path)
        kChapterFolderSetting.Set(panel.folder);
    return path;
}

bool ImportChapterPointsFile(Messages& messages, const std::string& path, int64_t videoLength, LChapterList& list)
{
    const std::optional<std::string> text = ReadTextFileUtf8(path);
    if (!text) {
        messages.ShowError(FormatString("Unable to open file %s", messages.Name(path)), "Open error");
        return false;
    }

    // This pass only counts, so the user can still back out while the list is untouched. Escape
    // gives the same answer as Cancel.
    const PointCounts counts = CountPoints(*text, videoLength, list);
    if (counts.beyond > 0 &&
        !messages.Confirm(
            {.text = "Some chapter points in this file exceed the length of the video and will be not be used.",
             .title = "Invalid Chapter Points",
             .buttons = {"Continue", "Cancel"},
             .escape = Answer::Second}))
        return false;

    // With no point inside the video, ImportFile is not called at all and the old points stay.
    // Points left out for want of room do not make the import fail; they are only reported.
    if (std::vector<int64_t> leftOut; counts.inside > 0 && list.ImportFile(path, videoLength, &leftOut)) {
        if (!leftOut.empty())
            messages.ShowInformation(DescribeLeftOutPoints(leftOut), "Invalid Chapter Points");
        return true;
    }
    messages.ShowError("There were no valid chapter points were found in the file.", "No Valid Chapter Points");
    return false;
}

void ExportChapterPoints(Messages& messages, const LChapterList& list)
{
    FilePanel panel = ChapterFilePanel();
    // Stands in only while no folder is stored.
    if (panel.folder.empty())
        panel.folder = GetMoviesFolder();
    const std::optional<std::string> path = ShowSaveFileDialog(messages.Parent(), panel);
    if (!path)
        return;
    kChapterFolderSetting.Set(panel.folder);
    if (!list.ExportFile(*path)) {
        // Taken before the message is put together, since calls made for that may change errno.
        const std::string reason = std::strerror(errno);
        messages.ShowError(
            FormatString("The chapter points could not be written to %s: %s.", messages.Name(*path), reason));
    }
}

} // namespace tolvane
