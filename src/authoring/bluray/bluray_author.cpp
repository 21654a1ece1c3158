/*
 * Encodes the titles of a disc into a flat folder of Blu-ray files and then sorts that folder into
 * the disc's file tree. Each segment of each title becomes one numbered clip, and `m_clips`
 * collects the clips in playing order with their lengths, stream offsets and chapter times. The
 * playlists are cut from that list, so all encoding comes first. The navigation files and the
 * title names must be in place before the menu, which packs its data into the copied JAR. Staging
 * comes last because it takes in what the folder then holds.
 */
#include "authoring/bluray/bluray_author.h"

#include "authoring/bluray/disc_tree.h"
#include "authoring/bluray/menu_application.h"
#include "authoring/model/chapter_placement.h"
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
    // Number 7 with ".m2ts" gives "00007.m2ts".
    return PathCombine(folder, FormatString("%05d", number), extension);
}

// Marks the chapters of an encoded clip at the key pictures that begin them, which a player seeks to, and names in
// `notes` the points that begin none. The clip starts at that time of the title.
void MarkChapters(PlaylistClip& clip, std::span<const int64_t> keyPictureTicks, std::span<const int64_t> pointsMs,
                  int64_t clipStartMs, int title, std::string_view ofWhat, std::vector<std::string>& notes)
{
    // Placement works in whole milliseconds, but the mark keeps the exact ticks: a key picture at
    // 45045 ticks is placed as 500 ms and still marked at 45045. Both lists have the same order,
    // so one index serves for both.
    std::vector<int64_t> keyPicturesMs;
    for (const int64_t ticks : keyPictureTicks)
        keyPicturesMs.push_back(ticks / kStreamTicksPerMs);
    const ChapterPlacement placement = PlaceChapters(keyPicturesMs, clip.lengthMs, pointsMs);
    for (size_t i = 0; i < keyPictureTicks.size(); ++i) {
        if (placement.opensChapter[i])
            clip.chapterTicks.push_back(keyPictureTicks[i]);
    }
    // Placement counts from the start of the clip, but a note speaks of the title: in a clip that
    // starts at 60000 ms, a point at 5000 is reported at 65000.
    for (MergedChapterPoint point : placement.merged) {
        point.pointMs += clipStartMs;
        if (point.chapterMs)
            *point.chapterMs += clipStartMs;
        notes.push_back(DescribeMergedChapterPoint(point, title, ofWhat));
    }
}

} // namespace

TaskResult BluRayAuthor::AuthorFolder(LTaskContext& task, LAbstractFileSystem& tree)
{
    task.SetStatusText("Authoring Video Blu-ray");
    // Staging picks up every file of a known kind, so leftovers of an earlier run would end up on
    // the disc if the folder were not emptied here.
    if (!DeleteFolderTree(outputFolder) || !CreateFolderRecursive(outputFolder, FolderAccess::Private))
        return task.ErrorF("Unable to create Blu-ray files");

    // Clip numbers and stream offsets are derived from this list, so each run has to start with it
    // empty.
    m_clips.clear();
    for (size_t i = 0; i < GetTitles().size(); ++i) {
        if (const TaskResult result = EncodeTitle(task, *GetTitles()[i], int(i) + 1); result != TaskResult::Done)
            return result;
    }

    task.SetStatusText("Assembling Blu-ray file system");
    // Gets a value only when a menu background could not be drawn, and so decides which message is
    // shown. The first step that fails keeps the later ones from running.
    std::optional<std::string> undrawn;
    if (!WriteNavigationFiles() || !WriteTitleNames() || !WriteMenu(task, undrawn) ||
        !StageBluRayFolder(outputFolder, tree))
        return undrawn ? ReportUndrawnMenu(task, *undrawn) : task.ErrorF("Unable to create Blu-ray files");
    // The steps above report only true or false, so a cancel during them is noticed here.
    return task.IsCancelled() ? TaskResult::Cancelled : TaskResult::Done;
}

TaskResult BluRayAuthor::EncodeTitle(LTaskContext& task, DvdTitlePgc& title, int number)
{
    int64_t clipStartMs = 0; // in the title
    size_t chapterCount = 0;
    for (DvdSegment& segment : title.segments) {
        PlaylistClip clip;
        clip.number = int(m_clips.size()) + 1;
        // Offsets run on through the whole disc and do not restart with a title: after clips of
        // 10000 and 5000 ms, the third gets 15000.
        if (!m_clips.empty())
            clip.ptsOffsetMs = m_clips.back().ptsOffsetMs + m_clips.back().lengthMs;

        // The start of every clip is a chapter. A point that the title has no room for gets no group of its own.
        ++chapterCount;
        std::vector<int64_t> pointsMs;
        for (const int64_t point : segment.chapters ? segment.chapters->GetItems() : std::vector<int64_t>()) {
            if (point == 0)
                continue; // that start
            // Clip starts use up the title's allowance too. With a limit of 3, a first clip with
            // points at 0, 10000, 20000 and 30000 ms would keep the middle two and report the
            // last.
            if (chapterCount++ < LChapterList::kMaxPoints)
                pointsMs.push_back(point);
            else
                notes.push_back(DescribeDroppedChapterPoint(clipStartMs + point, number, "Blu-ray"));
        }

        std::vector<int64_t> keyPictureTicks;
        const TaskResult result = EncodeClip(task, segment.path, pointsMs, clip, keyPictureTicks);
        // The task is asked as well, so that a cancel which came too late to stop this clip still
        // ends the run before the next.
        if (result == TaskResult::Cancelled || task.IsCancelled())
            return TaskResult::Cancelled;
        if (result == TaskResult::Failed)
            return result;

        const bool isLast = &segment == &title.segments.back();
        MarkChapters(clip, keyPictureTicks, pointsMs, clipStartMs, number, isLast ? "the title" : "its clip", notes);
        // The length that was really encoded replaces the segment's own, and also sets where the
        // next clip starts in the title.
        segment.lengthMs = clip.lengthMs;
        clipStartMs += clip.lengthMs;
        m_clips.push_back(std::move(clip));
    }
    return TaskResult::Done;
}

// Fills in the clip's rate and length, and the times of its key pictures, and names in `notes` what the source
// lost; or says why it cannot.
TaskResult BluRayAuthor::EncodeClip(LTaskContext& task, const std::string& sourcePath,
                                    const std::vector<int64_t>& chaptersMs, PlaylistClip& clip,
                                    std::vector<int64_t>& keyPictureTicks)
{
    const AllocationWatch encoding;
    const std::string status = FormatString("Encoding %s", GetFileTitle(sourcePath));
    task.SetStatusText(status);
    task.SetProgress(0);

    MediaSources sources = OpenMediaFile(task, sourcePath);
    // Looks at the sources when it is called, so it reports their state at the moment of the
    // failure and not at opening.
    const auto fail = [&] {
        const bool soundCutShort = sources.audio->GetState() == SoundState::Corrupt;
        return ReportEncodingFailure(task, encoding, outputFolder, sources.video.GetError(), sourcePath, soundCutShort);
    };
    if (sources.video.IsFailed())
        return fail();

    LVideoOutputSettings settings(ContainerType::M2ts, settingsSection);
    settings.m2ts.bdav = true;
    settings.m2ts.path = NumberedPath(outputFolder, clip.number, ".m2ts");
    settings.m2ts.ptsOffsetMs = clip.ptsOffsetMs;
    // Shared because the times are gathered while the clip is encoded; they are moved out to the
    // caller once that has ended.
    settings.m2ts.keyPictureTimes = std::make_shared<std::vector<int64_t>>();
    // These are only the wanted starts. Which key pictures begin a chapter is settled after the
    // encoding, by MarkChapters.
    auto chapterStarts = std::make_shared<ChapterStarts>();
    for (const int64_t point : chaptersMs)
        chapterStarts->Add(point);
    settings.chapterStarts = std::move(chapterStarts);
    ResolveBluRayFrameRate(sources.video.GetFrameRate(), settings);
    settings.edit.changeFrameRate = true;
    settings.edit.resize = false; // the export fits the picture to the disc
    // Taken from the settings and not from the source, since the clip is encoded at this rate; the
    // length below and the playlist depend on it.
    clip.frameRate = settings.edit.frameRate;

    TranscodeParams job;
    job.source = sources.video;
    job.audio = sources.audio;
    job.waitForFrames = job.stopAudioAtVideoEnd = true;
    const ExportOptions options{.channelLayoutIndex = ChannelLayoutToIndex(sources.channelLayout)};
    if (!ExportMovieWithAudio(task, job, settings.m2ts.path, settings, options))
        return fail();
    const TaskResult result = TranscodeVideo(task, job, status);
    // The last picture is shown for one frame time more: at 25 frames a second, a position of 9960
    // ms gives a length of 10000.
    clip.lengthMs = job.position + GetFrameTime(1, clip.frameRate);
    keyPictureTicks = std::move(*settings.m2ts.keyPictureTimes);
    if (std::string note = DescribeDamage(sourcePath, job.lostPictureMs, job.lostSoundMs); !note.empty())
        notes.push_back(std::move(note));
    // Only a failure needs a message; the other results go back as they are.
    return result == TaskResult::Failed ? fail() : result;
}

MenuType BluRayAuthor::GetDiscMenuType() const
{
    // The menu application's writer takes the last root page without asking whether there is one,
    // so a menu without pages has to count as none.
    return HasMenu() && !m_root.menuPages.empty() ? menuType : MenuType::None;
}

bool BluRayAuthor::WriteNavigationFiles() const
{
    const MenuType type = GetDiscMenuType();
    if (!WritePlaylist(type == MenuType::None ? kPlaylistWithoutMenu : kPlaylistWithMenu, m_clips))
        return false;

    // A player can be relied on to stop at the end of a playlist, but not at a point inside one.
    if (type == MenuType::TitleList) {
        // Works only while `m_clips` holds one clip for each segment, in title order. With titles
        // of two segments and one, playlist 1001 gets the first two clips and 1002 the third.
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
        // The file has one line for each title after the count, so a line break inside a name
        // would shift all the names after it.
        lines += ReplaceAll(ReplaceAll(name, "\n", " "), "\r", " ") + '\n';
    }
    return WriteWholeFile(PathCombine(outputFolder, "titles.txt"), lines);
}

bool BluRayAuthor::WriteMenu(LTaskContext& task, std::optional<std::string>& problem) const
{
    const MenuType type = GetDiscMenuType();
    // Without a menu there is nothing to write, and that counts as success.
    return type == MenuType::None || WriteMenuApplicationData(task, type, m_root, outputFolder, problem);
}

} // namespace tolvane
