/*
 * Carries out the video commands on a compilation: preview, chapters, encoder settings and disc
 * menu. Both chapter commands first open the title to learn its length and frame rate, work on a
 * separate list of points, and hand that to SetTitleChapters only on success, so cancelling leaves
 * the title as it was. The menu command builds a temporary author from the titles and takes just
 * the menu type back from it.
 */
#include "app/video/video_commands.h"

#include "app/compilation/video_titles.h"
#include "app/video/chapters/chapter_files.h"
#include "app/video/chapters/manage_chapters_dialog.h"
#include "app/video/menus/menu_template_dialog.h"
#include "app/video/preview/video_preview.h"
#include "app/video/settings/encoder_pages.h"
#include "app/video/title_author.h"
#include "video/input/filters/pixel_filters.h"

namespace tolvane {
namespace {

// The length is in milliseconds, like the title's own duration, which can take its place.
struct OpenedTitle {
    MediaSources sources;
    int64_t length = 0;
};

// Says why when the title cannot have chapters.
std::optional<OpenedTitle> OpenForChapters(Messages& messages, const VideoTitleItem& title)
{
    LSilentTaskContext task;
    OpenedTitle opened{OpenMediaFile(task, title.path)};
    if (opened.sources.video.IsFailed()) {
        messages.ShowError(FormatString("The file %s is not readable as a video. Please check that the file can be "
                                        "played using the preview dialog first",
                                        messages.Name(title.path)),
                           messages.Name(title.path));
        return std::nullopt;
    }

    opened.length = opened.sources.video.GetLength();
    // A file may open well and still not tell its length. The duration noted in the title is used
    // then, for example 5400000 for 90 minutes, and the title is refused only if that is not
    // positive either.
    if (opened.length == 0 || opened.length == kUnknownVideoLength)
        opened.length = title.durationMs;
    if (opened.length > 0)
        return opened;
    messages.Ask({.text = FormatString("No duration information provided in %s.\n\nCould not manage chapters.",
                                       messages.Name(title.path)),
                  .title = "Could Not Manage Chapters",
                  .style = AlertStyle::Warning});
    return std::nullopt;
}

} // namespace

void PreviewTitle(Messages& messages, const VideoTitleItem& title)
{
    LVideoPreview(title.path, title.durationMs).Run(messages.Parent());
}

void ManageVideoChapters(Messages& messages, Compilation& compilation, size_t row)
{
    // The title is copied, so it stays intact when the compilation changes below. Its chapter list
    // must not be null.
    const VideoTitleItem title = compilation.Titles()[row];
    std::optional<OpenedTitle> opened = OpenForChapters(messages, title);
    if (!opened)
        return;

    // Frames count in the DVD's television standard, on Blu-ray too. The title keeps its points at its own rate.
    LChapterList points = *title.chapters;
    points.SetFrameRate(LVideoOutputSettings(ContainerType::Vob).vob.pal ? kPalFrameRate : kNtscFrameRate);
    // This rate is needed after the dialog, to turn the edited points back from the rate of the
    // television standard.
    const double ownRate = opened->sources.video.GetFrameRate();
    // The filter wraps the opened source and replaces it, so the dialog gets its frames as BGRA.
    opened->sources.video = CreateFormatFilter(opened->sources.video, ImagePixelFormat::Bgra);

    ManageChaptersDialog dialog(messages, opened->sources, opened->length, std::move(points));
    if (dialog.Run(compilation.Type() == CompilationType::VideoBluRay)) {
        // The title gets a new list, and other holders of the old shared one do not see the
        // change.
        auto chosen = std::make_shared<LChapterList>(dialog.GetPoints());
        chosen->SetFrameRate(ownRate);
        SetTitleChapters(compilation, row, std::move(chosen));
    }
}

void ImportChapterFile(Messages& messages, Compilation& compilation, size_t row)
{
    const VideoTitleItem title = compilation.Titles()[row];
    const std::optional<std::string> path = AskChapterFileToImport(messages.Parent());
    // When the file dialog is cancelled, the title is not opened at all, and the empty result ends
    // the command below.
    const std::optional<OpenedTitle> opened = path ? OpenForChapters(messages, title) : std::nullopt;
    if (!opened)
        return;
    // Starts empty at the title's own rate, so the imported points replace the former ones and are
    // not merged with them.
    LChapterList points(opened->sources.video.GetFrameRate());
    if (ImportChapterPointsFile(messages, *path, opened->length, points))
        SetTitleChapters(compilation, row, std::make_shared<LChapterList>(points));
}

bool EditVideoSettings(Messages& messages, const Compilation& compilation)
{
    // This record is local and the compilation is const, so nothing is written back to the
    // compilation here.
    LVideoOutputSettings settings = InitVideoOutputParams(compilation.Type());
    return CreateEncoderSettingsPage(messages.Parent(), settings);
}

bool OpenDiscMenuCreator(Messages& messages, Compilation& compilation)
{
    if (compilation.Titles().empty()) {
        messages.ShowError("To create a menu for this disc you must first add videos to it.", "No Videos");
        return false;
    }

    // This author only builds the previews. A burn makes its pages anew, from the saved template.
    const LMovieAuthor author = CreateAuthorWithTitles(compilation, {});
    // The dialog works on the author's manager, so the author has to outlive it. The menu type is
    // read from the same manager afterwards.
    if (!MenuTemplateDialog(*author.GetManager()).Run(messages.Parent()))
        return false;
    compilation.SetMenuType(int(author.GetManager()->menuType));
    compilation.SetModified(true);
    return true;
}

} // namespace tolvane
