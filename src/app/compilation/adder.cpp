#include "app/compilation/adder.h"

#include "app/app_settings.h"
#include "app/compilation/disc_types.h"
#include "app/compilation/mp3_conversions.h"
#include "base/descriptor.h"
#include "base/interruption.h"
#include "base/memory_shortage.h"
#include "base/path.h"
#include "base/scope_exit.h"
#include "gui/core/drag_drop.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr size_t kMostSkippedShown = 10;

// True when a component is "..", which after a link leads elsewhere than its lexical normalisation.
bool HasParentStep(std::string_view path)
{
    for (size_t at = path.find(".."); at != std::string_view::npos; at = path.find("..", at + 1)) {
        if ((at == 0 || path[at - 1] == '/') && (at + 2 == path.size() || path[at + 2] == '/'))
            return true;
    }
    return false;
}

// Names of their own for the paths of one add. The current folder is looked up once, at the first relative path: the
// program never changes it.
class OwnNames {
public:
    // A path that ends in "/" or "." has no name of its own. Empty, with errno set, where a relative path cannot be
    // made absolute: the path of the current folder is longer than the system gives, or the folder has gone.
    std::string Of(const std::string& path)
    {
        const std::string name = GetFileName(path);
        if ((path.starts_with('/') && !path.ends_with('/') && name != "." && name != "..") ||
            path.starts_with(kRemoteFilePrefix))
            return path;
        const bool relative = !path.starts_with('/');
        if (relative && !m_current)
            m_current = TakeCurrentFolder();
        if (relative && m_current->error != 0) {
            errno = m_current->error;
            return {};
        }
        std::string absolute = ResolveRelativePath(relative ? m_current->path : "", path);
        // Where the folder's path leads to the folder, a path without ".." names the same file from either, whatever
        // links it passes, and a list of millions asks the disk nothing more.
        if (!HasParentStep(path) && (!relative || m_current->pathLeadsHere))
            return absolute;
        return IsSameFile(absolute, path) || !FileExists(path) ? absolute : GetRealPath(path);
    }

private:
    struct CurrentFolder {
        std::string path;
        int error = 0;
        bool pathLeadsHere = false; // not where a folder on the way has been mounted over or closed to us since
    };

    static CurrentFolder TakeCurrentFolder()
    {
        std::error_code error;
        std::string current = std::filesystem::current_path(error).native();
        if (error || current.empty())
            return {.error = error ? error.value() : ENOENT};
        const bool leadsHere = IsSameFile(current, ".");
        return {.path = std::move(current), .pathLeadsHere = leadsHere};
    }

    std::optional<CurrentFolder> m_current;
};

} // namespace

AddEnd Adder::AddFiles(const LStringList& paths, AddPlace place)
{
    if (m_compilation.Kind() == DiscKind::Data && !ShouldAddImageAsFile(paths))
        return AddEnd::Done;
    const LStringList wanted = m_compilation.Kind() == DiscKind::Audio ? AskRawAudioOptions(paths) : paths;
    const std::string what =
        wanted.size() == 1 ? m_messages.Name(wanted.front()) : FormatString("these %d files", wanted.size());
    if (!RunTask("Add Files", what, [&](LTaskContext& task) { return AddAll(task, wanted, place); }))
        return AddEnd::OutOfMemory;
    return m_cancelledByUser ? AddEnd::Cancelled : AddEnd::Done;
}

AddEnd Adder::AddList(const PathSource& paths, const std::string& listName, AddPlace place)
{
    // Enough that files of an MP3 disc are converted side by side.
    constexpr size_t kPathsAtATime = 256;
    const auto addAll = [&](LTaskContext& task) {
        for (;;) {
            LStringList some;
            for (std::optional<std::string> path; some.size() < kPathsAtATime && (path = paths());)
                some.push_back(std::move(*path));
            if (some.empty())
                return AddResult::Added;
            if (AddAll(task, some, place) == AddResult::Stop)
                return AddResult::Stop;
        }
    };
    if (!RunTask("Add Files", FormatString("the files of the list %s", m_messages.Name(listName)), addAll))
        return AddEnd::OutOfMemory;
    return m_cancelledByUser ? AddEnd::Cancelled : AddEnd::Done;
}

AddEnd Adder::AddPath(const std::string& path, AddPlace place)
{
    m_outermostNewFolder = nullptr;
    if (!RunTask(IsFolder(path) ? "Add Folder" : "Add Files", m_messages.Name(path),
                 [&](LTaskContext& task) { return AddAll(task, {path}, place); }))
        return AddEnd::OutOfMemory;
    if (!m_cancelledByUser)
        return AddEnd::Done;
    // No keeps the files, which is no backing out of anything.
    if (m_outermostNewFolder &&
        m_messages.Confirm({.text = "Would you like to discard the files which were added during this operation?",
                            .title = "Discard Files",
                            .buttons = {"Discard", "No"},
                            .escape = Answer::Second,
                            .escapeLeadsOn = true})) {
        m_compilation.RemoveNode(*m_outermostNewFolder);
        return AddEnd::Discarded;
    }
    return AddEnd::Cancelled;
}

void Adder::AddDropped(LStringList paths, AddPlace place)
{
    if (m_compilation.Kind() == DiscKind::Video && !SettleAudioOnVideoDisc(paths))
        return;
    if (m_compilation.Kind() == DiscKind::Audio) {
        const std::string what =
            paths.size() == 1 ? m_messages.Name(paths.front()) : FormatString("these %d files", paths.size());
        RunTask("Convert files", what, [&](LTaskContext& task) { return AddDroppedTracks(task, paths); });
    } else if (ShouldAddImageAsFile(paths)) {
        SortByFileName(paths);
        const std::string what =
            paths.size() == 1 ? m_messages.Name(paths.front()) : FormatString("these %d files", paths.size());
        RunTask("Add Files", what, [&](LTaskContext& task) { return AddAll(task, paths, place); });
    }
}

void Adder::AddMoved(std::string_view title, const LStringList& paths, bool byUser)
{
    if (paths.empty())
        return;
    m_movingForUser = byUser;
    RunTask(title, "the files of the compilation", [&](LTaskContext& task) {
        AddPlace place;
        return AddAll(task, paths, place);
    });
    m_movingForUser = false;
}

Adder::Adder(Compilation& compilation, Messages& messages) : m_compilation(compilation), m_messages(messages) {}

Adder::~Adder() = default;

ConversionsAhead::ConversionsAhead(Adder& adder, const LStringList& paths, CompilationType type) : m_adder(adder)
{
    if (!IsMp3Disc(type))
        return;
    if (!m_adder.m_conversions) {
        m_adder.m_conversions =
            std::make_unique<Mp3Conversions>(m_adder.m_compilation.ConversionFolder(), GetCompilationMediaClass(type));
        m_outermost = true;
    }
    m_adder.m_conversions->Queue(paths);
}

ConversionsAhead::~ConversionsAhead()
{
    if (m_outermost)
        m_adder.m_conversions.reset();
}

bool Adder::RunTask(std::string_view title, std::string_view what, const std::function<AddResult(LTaskContext&)>& work)
{
    m_useModifiedDate = kUseModifiedDateSetting.Get();
    m_cancelledByUser = false;
    TaskAdditions outer = std::exchange(m_additions, {.rowsBefore = m_compilation.RowCount()});
    outer.known = false;
    bool withinMemory = true;
    m_messages.RunTask(title, [&](LTaskContext& task) {
        task.SetStatusText("Adding files...");
        task.SetStatusText("Please wait...", 1);
        task.StartIndeterminateProgress();
        AddResult result = AddResult::Stop;
        withinMemory = RunsWithinMemory([&] { result = work(task); });
        return result == AddResult::Stop ? TaskResult::Cancelled : TaskResult::Done;
    });
    if (!withinMemory) {
        // Half a folder, or half a list, is no choice of the user's.
        TakeOutAdditions();
        m_outermostNewFolder = nullptr;
        m_cancelledByUser = false;
    }
    m_additions = std::move(outer);
    ReportSkipped();
    if (!withinMemory)
        m_messages.ShowError(FormatString("There is not enough memory to add %s.", what));
    return withinMemory;
}

void Adder::TakeOutAdditions()
{
    if (!m_additions.known)
        return;
    for (auto node = m_additions.nodes.rbegin(); node != m_additions.nodes.rend(); ++node)
        m_compilation.RemoveNode(**node);
    const size_t inPlace = m_additions.rowsInPlace;
    const size_t added = m_compilation.RowCount() - std::min(m_compilation.RowCount(), m_additions.rowsBefore);
    for (size_t appended = added - std::min(added, inPlace); appended > 0; --appended)
        m_compilation.RemoveRow(m_compilation.RowCount() - 1);
    for (size_t row = 0; row < std::min(added, inPlace); ++row)
        m_compilation.RemoveRow(m_additions.firstRowInPlace);
}

// A disc image that comes alone into an empty compilation was most likely meant to be written as it is.
bool Adder::ShouldAddImageAsFile(const LStringList& paths)
{
    if (m_messages.IsQuiet() || !m_hooks.writeImage || m_compilation.HasReceivedPaths() || !m_compilation.IsEmpty() ||
        paths.size() != 1 || !HasAnyExtension(paths.front(), {".iso", ".img"}) || !IsRegularFile(paths.front()))
        return true;
    const Answer answer = m_messages.Ask({
        .text = "This file is an ISO image of a disc. Do you want to directly burn this image to a disc or just add it "
                "to the current compilation?",
        .title = "ISO Image File",
        .buttons = {"Write ISO to Disc", "Cancel", "Add as a file"},
        .escape = Answer::Second,
    });
    if (answer == Answer::First)
        m_hooks.writeImage(paths.front());
    return answer == Answer::Third;
}

AddResult Adder::AddAll(LTaskContext& task, const LStringList& givenPaths, AddPlace& place)
{
    LStringList paths;
    OwnNames names;
    for (const std::string& path : givenPaths) {
        if (std::string named = names.Of(path); !named.empty())
            paths.push_back(std::move(named));
        else
            Skip(path, SystemErrorText(errno));
    }
    const ConversionsAhead ahead(*this, paths, m_compilation.Type());
    for (const std::string& path : paths) {
        const size_t rowsBefore = m_compilation.RowCount();
        if (AddPathToCompilation(task, path, place) == AddResult::Stop)
            return AddResult::Stop;
        if (place.row != kAppendRow && m_compilation.RowCount() > rowsBefore && !IsFolder(path)) {
            if (m_additions.rowsInPlace++ == 0)
                m_additions.firstRowInPlace = place.row;
            ++place.row;
        }
    }
    return AddResult::Added;
}

AddResult Adder::AddPathToCompilation(LTaskContext& task, const std::string& path, AddPlace place)
{
    // A signal that cut the adding short ends the line, which answers for what it added: nobody is asked.
    if (task.IsCancelled()) {
        m_cancelledByUser = !IsJobInterrupted();
        return AddResult::Stop;
    }
    task.SetStatusText(GetFileName(path), 1);
    const std::optional<SourceFile> file = Examine(path);
    if (!file)
        return AddResult::Skipped;
    if (!file->IsFolder() && access(path.c_str(), R_OK) != 0) {
        task.ErrorF("The file \"%s\" is in use and cannot be added to the disc. Check if it is currently being used by "
                    "another application.",
                    m_messages.Name(path));
        return AddResult::Skipped;
    }
    m_compilation.NoteReceivedPath();

    if (m_compilation.Kind() == DiscKind::Data)
        return AddDataItem(task, *file, place.folder ? *place.folder : m_compilation.Root());
    if (file->IsFolder())
        return AddFolderContents(task, *file, {});
    return m_compilation.Kind() == DiscKind::Audio ? AddAudioTrack(task, path, place.row) : AddVideoFile(task, path);
}

AddResult Adder::AddFolderContents(LTaskContext& task, const SourceFile& folder, AddPlace place)
{
    AddResult result = AddResult::Added;
    VisitFolder(folder, [&](const LStringList& names) {
        LStringList paths;
        for (const std::string& name : names) {
            if (!(place.folder ? EqualsNoCase(name, ".DS_Store")
                               : IsHiddenFromMediaDiscs(name) || IsCorrectionFileBeside(name, names)))
                paths.push_back(PathCombine(folder.path, name));
        }
        const ConversionsAhead ahead(*this, paths, m_compilation.Type());
        for (const std::string& path : paths) {
            if (AddPathToCompilation(task, path, place) == AddResult::Stop) {
                result = AddResult::Stop;
                return;
            }
        }
    });
    return result;
}

// Empty, with the reason noted, for what cannot go onto a disc.
std::optional<SourceFile> Adder::Examine(const std::string& path)
{
    if (path.starts_with(kRemoteFilePrefix)) {
        Skip(path, "a file of another computer");
        return std::nullopt;
    }
    const std::optional<FileInfo> info = GetFileInfo(path);
    if (!info)
        Skip(path, errno == ENOENT ? "not found" : SystemErrorText(errno)); // such as a path too long to be opened
    else if (info->kind == FileInfo::Kind::Special)
        Skip(path, "not a file or a folder");
    else if (std::count(m_openFolders.begin(), m_openFolders.end(), FolderId(info->device, info->inode)))
        Skip(path, "a link to a folder that contains it");
    else
        return SourceFile{path, *info};
    return std::nullopt;
}

// During the visit, the folder and all those above it count as open: a link to any of them leads round in a circle.
void Adder::VisitFolder(const SourceFile& folder, const std::function<void(const LStringList&)>& visit)
{
    const std::optional<LStringList> names = ListFolder(folder.path);
    if (!names)
        return Skip(folder.path, "the folder cannot be read");

    const ScopeExit close([this, count = m_openFolders.size()] { m_openFolders.resize(count); });
    std::string path = folder.path;
    for (std::optional<FileInfo> info = folder.info; info; info = GetFileInfo(path += "/..")) {
        const FolderId id(info->device, info->inode);
        if (std::count(m_openFolders.begin(), m_openFolders.end(), id))
            break;
        m_openFolders.push_back(id);
    }
    visit(*names);
}

// A list or a folder may hold millions that are left out: the first few are named, and the others counted.
void Adder::Skip(const std::string& path, std::string_view reason)
{
    ++m_toldLeftOut;
    if (m_messages.IsQuiet()) {
        if (m_skippedLogged++ < kMostSkippedShown)
            m_messages.LogSkipped(path, reason);
    } else if (m_skipped.size() < kMostSkippedShown) {
        m_skipped.push_back(FormatString("%s: %s", m_messages.Name(path), reason));
    } else {
        ++m_skippedUnshown;
    }
}

void Adder::ReportSkipped()
{
    if (const size_t logged = std::exchange(m_skippedLogged, 0); logged > kMostSkippedShown)
        m_messages.Log(FormatString("Skipped %d more files or folders", logged - kMostSkippedShown));
    LStringList lines = std::exchange(m_skipped, {});
    if (lines.empty())
        return;
    if (const size_t unshown = std::exchange(m_skippedUnshown, 0); unshown > 0)
        lines.push_back(FormatString("and %d more", unshown));
    m_messages.ShowInformation(Join(lines, "\n"), "File ignored");
}

} // namespace tolvane
