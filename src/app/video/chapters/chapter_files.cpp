#include "app/video/chapters/chapter_files.h"

#include "app/app_settings.h"
#include "base/file.h"
#include "base/folders.h"
#include "gui/controls/file_panels.h"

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

PointCounts CountPoints(std::string_view text, int64_t videoLength, const LChapterList& list)
{
    PointCounts counts;
    for (const std::string_view line : SplitLines(text)) {
        if (const std::optional<int64_t> time = list.ParseFileLine(line))
            ++(*time <= videoLength + list.GetHalfFrameMs() ? counts.inside : counts.beyond);
    }
    return counts;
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

    const PointCounts counts = CountPoints(*text, videoLength, list);
    if (counts.beyond > 0 &&
        !messages.Confirm(
            {.text = "Some chapter points in this file exceed the length of the video and will be not be used.",
             .title = "Invalid Chapter Points",
             .buttons = {"Continue", "Cancel"},
             .escape = Answer::Second}))
        return false;

    if (counts.inside > 0 && list.ImportFile(path, videoLength))
        return true;
    messages.ShowError("There were no valid chapter points were found in the file.", "No Valid Chapter Points");
    return false;
}

void ExportChapterPoints(Messages& messages, const LChapterList& list)
{
    FilePanel panel = ChapterFilePanel();
    if (panel.folder.empty())
        panel.folder = GetMoviesFolder();
    const std::optional<std::string> path = ShowSaveFileDialog(messages.Parent(), panel);
    if (!path)
        return;
    kChapterFolderSetting.Set(panel.folder);
    if (!list.ExportFile(*path)) {
        const std::string reason = std::strerror(errno);
        messages.ShowError(
            FormatString("The chapter points could not be written to %s: %s.", messages.Name(*path), reason));
    }
}

} // namespace tolvane
