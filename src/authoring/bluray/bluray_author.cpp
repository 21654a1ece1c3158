#include "authoring/bluray/bluray_author.h"

#include "authoring/bluray/disc_tree.h"
#include "authoring/bluray/menu_application.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/path.h"
#include "video/input/open_media.h"
#include "video/output/bluray/frame_rate.h"
#include "video/output/channel_layout.h"
#include "video/output/movie_export.h"

namespace tolvane {
namespace {

// What the movie object and the menu application in resources/bluray play. Title n is the second plus n.
constexpr int kPlaylistWithoutMenu = 0;
constexpr int kPlaylistWithMenu = 1000;

std::string NumberedPath(const std::string& folder, int number, std::string_view extension)
{
    return PathCombine(folder, FormatString("%05d", number), extension);
}

} // namespace

TaskResult BluRayAuthor::AuthorFolder(LTaskContext& task, LAbstractFileSystem& tree)
{
    task.SetStatusText("Authoring Video Blu-ray");
    if (!DeleteFolderTree(outputFolder) || !CreateFolderRecursive(outputFolder, FolderAccess::Private))
        return task.ErrorF("Unable to create Blu-ray files");

    m_clips.clear();
    for (const auto& title : GetTitles()) {
        if (const TaskResult result = EncodeTitle(task, *title); result != TaskResult::Done)
            return result;
    }

    task.SetStatusText("Assembling Blu-ray file system");
    if (!WriteNavigationFiles() || !WriteTitleNames() || !WriteMenu(task) || !StageBluRayFolder(outputFolder, tree))
        return task.ErrorF("Unable to create Blu-ray files");
    return task.IsCancelled() ? TaskResult::Cancelled : TaskResult::Done;
}

TaskResult BluRayAuthor::EncodeTitle(LTaskContext& task, DvdTitlePgc& title)
{
    for (DvdSegment& segment : title.segments) {
        PlaylistClip clip;
        clip.number = int(m_clips.size()) + 1;
        if (!m_clips.empty())
            clip.ptsOffsetMs = m_clips.back().ptsOffsetMs + m_clips.back().lengthMs;
        if (segment.chapters)
            clip.chaptersMs = segment.chapters->GetItems();

        const TaskResult result = EncodeClip(task, segment.path, clip);
        if (result == TaskResult::Cancelled || task.IsCancelled())
            return TaskResult::Cancelled;
        if (result == TaskResult::Failed)
            return result;
        segment.lengthMs = clip.lengthMs;
        m_clips.push_back(std::move(clip));
    }
    return TaskResult::Done;
}

// Fills in the clip's rate and length, or says why it cannot.
TaskResult BluRayAuthor::EncodeClip(LTaskContext& task, const std::string& sourcePath, PlaylistClip& clip)
{
    const std::string status = FormatString("Encoding %s", GetFileTitle(sourcePath));
    task.SetStatusText(status);
    task.SetProgress(0);

    MediaSources sources = OpenMediaFile(task, sourcePath);
    const auto fail = [&] {
        const bool soundCutShort = sources.audio->GetState() == SoundState::Corrupt;
        return ReportEncodingFailure(task, outputFolder, sources.video.GetError(), sourcePath, soundCutShort);
    };
    if (sources.video.IsFailed())
        return fail();

    LVideoOutputSettings settings(ContainerType::M2ts, settingsSection);
    settings.m2ts.bdav = true;
    settings.m2ts.path = NumberedPath(outputFolder, clip.number, ".m2ts");
    settings.m2ts.ptsOffsetMs = clip.ptsOffsetMs;
    ResolveBluRayFrameRate(sources.video.GetFrameRate(), settings);
    settings.edit.changeFrameRate = true;
    settings.edit.resize = false; // the export fits the picture to the disc
    clip.frameRate = settings.edit.frameRate;

    TranscodeParams job;
    job.source = sources.video;
    job.audio = sources.audio;
    job.waitForFrames = job.stopAudioAtVideoEnd = true;
    const ExportOptions options{.channelLayoutIndex = ChannelLayoutToIndex(sources.channelLayout)};
    if (!ExportMovieWithAudio(task, job, settings.m2ts.path, settings, options))
        return fail();
    const TaskResult result = TranscodeVideo(task, job, status);
    clip.lengthMs = job.position + GetFrameTime(1, clip.frameRate);
    if (std::string note = DescribeDamage(sourcePath, job.lostPictureMs, job.lostSoundMs); !note.empty())
        notes.push_back(std::move(note));
    return result == TaskResult::Failed ? fail() : result;
}

MenuType BluRayAuthor::GetDiscMenuType() const
{
    return HasMenu() && !m_root.menuPages.empty() ? menuType : MenuType::None;
}

bool BluRayAuthor::WriteNavigationFiles() const
{
    const MenuType type = GetDiscMenuType();
    if (!WritePlaylist(type == MenuType::None ? kPlaylistWithoutMenu : kPlaylistWithMenu, m_clips))
        return false;

    // A player can be relied on to stop at the end of a playlist, but not at a point inside one.
    if (type == MenuType::TitleList) {
        std::span<const PlaylistClip> rest = m_clips;
        int number = kPlaylistWithMenu;
        for (const auto& title : GetTitles()) {
            if (!WritePlaylist(++number, rest.first(title->segments.size())))
                return false;
            rest = rest.subspan(title->segments.size());
        }
    }
    return CopyNavigationFiles(type, outputFolder);
}

bool BluRayAuthor::WritePlaylist(int number, std::span<const PlaylistClip> clips) const
{
    return WriteWholeFile(NumberedPath(outputFolder, number, ".mpls"), MakePlaylist(clips));
}

bool BluRayAuthor::WriteTitleNames() const
{
    std::string lines = FormatString("%d\n", GetTitleCount());
    for (const auto& title : GetTitles()) {
        const std::string& name = title->GetName().empty() ? discLabel : title->GetName();
        lines += ReplaceAll(ReplaceAll(name, "\n", " "), "\r", " ") + '\n';
    }
    return WriteWholeFile(PathCombine(outputFolder, "titles.txt"), lines);
}

bool BluRayAuthor::WriteMenu(LTaskContext& task) const
{
    const MenuType type = GetDiscMenuType();
    return type == MenuType::None || WriteMenuApplicationData(task, type, m_root, outputFolder);
}

} // namespace tolvane
