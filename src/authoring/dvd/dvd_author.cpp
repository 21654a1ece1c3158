/*
 * Drives the making of a DVD-Video folder from start to finish. AuthorFolder clears the folders,
 * sets up the encoder and hands over to AuthorVideoDvd, which fills one DiscPlan step by step:
 * title VOBs, navigation commands, menu VOBs and last the IFO files. Each step reads what earlier
 * ones left in the plan, so their order is fixed. The folder is listed in the file system tree
 * only when all of them have succeeded.
 */
#include "authoring/dvd/dvd_author.h"

#include "authoring/dvd/ifo_files.h"
#include "authoring/dvd/menu_vob.h"
#include "authoring/dvd/navigation.h"
#include "authoring/dvd/title_vobs.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/settings.h"
#include "video/output/codec_params.h"

namespace tolvane {
namespace {

constexpr std::string_view kStatus = "Authoring Video DVD";
constexpr std::string_view kVideoFolder = "VIDEO_TS";
constexpr std::string_view kAudioFolder = "AUDIO_TS";

LStringList ListDiscFiles(const std::string& folder)
{
    LStringList paths;
    for (const std::string& name : LDirectoryIterator(folder)) {
        if (HasAnyExtension(name, {".ifo", ".bup", ".vob"}))
            paths.push_back(PathCombine(folder, name));
    }
    return paths;
}

bool PrepareFolders(const std::string& discFolder)
{
    const std::string videoFolder = PathCombine(discFolder, kVideoFolder);
    // Leftovers have to go because StageFolder takes whatever disc files it finds: a VTS_03_1.VOB
    // from an earlier, longer disc would end up on one with two titles. The first deletion that
    // fails stops the rest and fails the job.
    const LStringList stale = ListDiscFiles(videoFolder);
    return CreateFolderRecursive(videoFolder) && CreateFolderRecursive(PathCombine(discFolder, kAudioFolder)) &&
           std::all_of(stale.begin(), stale.end(), DeleteFile);
}

bool StageFolder(const std::string& discFolder, LAbstractFileSystem& tree)
{
    const LDateTime now = GetCurrentTime();
    LFileSystemNode* video = tree.GetRoot().AddFolder(PathCombine(discFolder, kVideoFolder), now);
    if (!video || !tree.GetRoot().AddFolder(PathCombine(discFolder, kAudioFolder), now))
        return false;
    for (const std::string& path : ListDiscFiles(video->SourcePath())) {
        const std::optional<FileInfo> info = GetFileInfo(path);
        if (!info || !video->AddFile(path, info->size, info->modified))
            return false;
    }
    return true;
}

// The titles come first: a button can lead only to a chapter that has got a cell.
TaskResult AuthorVideoDvd(LTaskContext& task, LMovieManager& author, const LVideoOutputSettings& settings)
{
    const std::string folder = PathCombine(author.outputFolder, kVideoFolder);
    dvd::DiscPlan plan{.format = DvdPictureFormat::Of(settings)};
    for (int number = 1; number <= author.GetTitleCount(); ++number) {
        const TaskResult result = dvd::EncodeTitleVobs(task, author.GetTitle(number), number, folder, settings,
                                                       plan.titleSets.emplace_back());
        // Copied before the result is checked, so that the notes of a title that failed or was
        // cancelled are kept too.
        const std::vector<std::string>& notes = plan.titleSets.back().notes;
        author.notes.insert(author.notes.end(), notes.begin(), notes.end());
        if (result != TaskResult::Done)
            return result;
    }

    // Needs the chapter counts of the finished titles, and has to run before the menus are
    // encoded, because their NAV packs carry the button commands.
    dvd::PlanNavigation(plan, author, kLoopedDvdSetting.Get());
    for (int set = 0; set <= author.GetTitleCount(); ++set) {
        dvd::MenuDomain& menus = set == 0 ? plan.menus : plan.titleSets[size_t(set - 1)].menus;
        if (const TaskResult result = dvd::EncodeMenuVob(task, menus, set, folder, settings);
            result != TaskResult::Done)
            return result;
    }

    task.SetStatusText(kStatus);
    task.SetStatusText({}, 1);
    return dvd::WriteNavigationFiles(task, plan, folder);
}

} // namespace

TaskResult DvdAuthor::AuthorFolder(LTaskContext& task, LAbstractFileSystem& tree)
{
    task.SetStatusText(kStatus);
    if (!PrepareFolders(outputFolder))
        return TaskResult::Failed;

    LVideoOutputSettings settings(ContainerType::Vob, settingsSection);
    settings.edit = {};
    settings.vob.videoCodec = CodecId::Mpeg2Video;
    // Without a call of SetSplitLimit, the limit from the settings stands.
    settings.vob.splitBytes = m_splitBytes.value_or(settings.vob.splitBytes);

    TaskResult result = EnsureEncoderComponents(task, settings, {.audio = true, .ffmpegVideo = true});
    if (result == TaskResult::Done)
        result = AuthorVideoDvd(task, *this, settings);
    if (result != TaskResult::Done)
        return result;
    return StageFolder(outputFolder, tree) ? TaskResult::Done : TaskResult::Failed;
}

} // namespace tolvane
