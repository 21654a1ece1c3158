/*
 * Changes a compilation from one disc type to another along one of three paths. A change of kind,
 * such as data to video, empties the compilation and adds its files anew. A change between the
 * audio CD and the MP3 discs reopens the tracks on a copy of the list, which replaces the real one
 * only if the task is completed. A change that stays within the data, MP3 or video types just sets
 * the type, and for data may also remove files too large for ISO.
 */
#include "app/compilation/disc_switcher.h"

#include "app/app_settings.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/scope_exit.h"

#include <algorithm>

namespace tolvane {
namespace {

const Setting<CompilationType>& DefaultTypeSetting(DiscKind kind)
{
    if (kind == DiscKind::Audio)
        return kDefaultAudioTypeSetting;
    return kind == DiscKind::Video ? kDefaultVideoTypeSetting : kDefaultDataTypeSetting;
}

} // namespace

CompilationType GetDefaultDiscType(DiscKind kind)
{
    const Setting<CompilationType>& setting = DefaultTypeSetting(kind);
    const CompilationType type = setting.Get();
    // GetDiscKind counts a number it does not know as data, so the kind alone would let a bad
    // setting through when data is asked for; IsCompilableType stops it. A stored type of the
    // wrong kind, such as an MP3 disc under the video setting, gives the fallback as well.
    return IsCompilableType(type) && GetDiscKind(type) == kind ? type : setting.fallback;
}

void DiscSwitcher::SwitchTo(CompilationType type, SwitchOrigin origin)
{
    if (m_switching || !IsCompilableType(type))
        return;
    m_switching = true;
    // Lifts the flag on the early returns below too; left set, it would make every later switch do
    // nothing.
    const ScopeExit done([this] { m_switching = false; });

    const CompilationType oldType = m_compilation.Type();
    const DiscKind kind = GetDiscKind(type);
    const bool remembered = origin != SwitchOrigin::Project;
    if (remembered)
        DefaultTypeSetting(kind).Set(type);

    if (kind != m_compilation.Kind()) {
        if (!ConfirmLoss(kind))
            return;
        MoveFilesTo(type, origin);
    } else if (IsMp3Disc(oldType) != IsMp3Disc(type) && !ReopenTracksFor(type)) {
        // Reached only when the reopening was not completed. When it succeeds the condition is
        // false and the next branch sets the type, so a cancel leaves both the tracks and the type
        // as they were.
        return;
    } else if (type != oldType) {
        m_compilation.SetType(type);
        // Hybrid discs are held to the ISO limit too; only the pure UDF types are let off.
        if (kind == DiscKind::Data && GetDataFileSystem(type) != DataFileSystem::Udf &&
            RemoveOversizeFiles(m_compilation.Root()))
            m_messages.ShowInformation("Files were present that exceed the maximum file size for the ISO Filesystem "
                                       "(4.3GB). These have been removed from the compilation.");
    }
    if (remembered)
        kDiscTypeSetting.Set(m_compilation.Type());
    m_compilation.RefreshDiscLabel();
}

bool DiscSwitcher::ConfirmLoss(DiscKind kind)
{
    // An empty compilation has nothing to lose, and a quiet run goes ahead as if the user had
    // agreed.
    if (kind == DiscKind::Data || m_compilation.IsEmpty() || m_messages.IsQuiet())
        return true;
    const std::string name = kind == DiscKind::Audio ? "Audio" : "Video";
    return m_messages.Confirm({
        .text = FormatString("Files which are not compatible with the %s format will be removed from the file list.  "
                             "Are you sure that you want to switch to %s?",
                             name, name),
        .title = "Confirm Switch",
        .buttons = {"Switch to " + name, "Cancel"},
        .escape = Answer::Second,
        .preferred = Answer::Second, // Return must not throw files away
    });
}

void DiscSwitcher::MoveFilesTo(CompilationType type, SwitchOrigin origin)
{
    const DiscKind kind = GetDiscKind(type);
    // Has to come before Clear(), after which there are no paths left to collect.
    LStringList paths = m_compilation.CollectFilePaths();
    std::string_view title = "Add Files";
    if (kind == DiscKind::Video && m_compilation.Kind() == DiscKind::Audio) {
        title = "Calculating Video Duration";
        std::erase_if(paths, HasCommonAudioExtension);
    } else if (kind == DiscKind::Video) {
        title = "Moving Video Files";
        SortByFileName(paths);
    }

    // A compilation that held files counts as modified after the move even if it was not before;
    // an empty, unmodified one stays unmodified. Worked out before Clear(), while IsEmpty() still
    // tells of the old contents.
    const bool modified = m_compilation.IsModified() || !m_compilation.IsEmpty();
    m_compilation.Clear();
    m_compilation.SetModified(modified);
    m_compilation.SetType(type);

    // The user has agreed to lose what does not fit.
    const QuietScope quiet(m_messages, kind != DiscKind::Data);
    m_adder.AddMoved(title, paths, origin == SwitchOrigin::User);
}

// Every track plays a file that the new disc takes: an MP3 file on an MP3 disc, and on the audio CD the file that was
// added rather than its MP3 copy, whose loss would go onto the disc. A copy whose file is gone stays. False, with every
// track as it was, after a cancel.
bool DiscSwitcher::ReopenTracksFor(CompilationType type)
{
    const bool toMp3 = IsMp3Disc(type);
    const auto needsReopening = [toMp3](const TrackItem& item) {
        return toMp3 ? !HasExtension(item.track.path, ".mp3")
                     : item.track.path != item.path && IsRegularFile(item.path);
    };
    std::vector<TrackItem> items = m_compilation.Tracks();
    // This also returns for an empty list, so items.size() is not 0 when the share is worked out
    // below.
    if (std::none_of(items.begin(), items.end(), needsReopening))
        return true;
    const TaskResult result = m_messages.RunTask("Convert files", [&](LTaskContext& task) {
        if (toMp3)
            task.SetStatusText("Convert audio streams to MP3...");
        LStringList converted;
        for (const TrackItem& item : items) {
            if (toMp3 && needsReopening(item))
                converted.push_back(item.track.path);
        }
        const ConversionsAhead ahead(m_adder, converted, type);
        const double share = 1.0 / double(items.size());
        for (size_t row = 0; row < items.size(); ++row) {
            TrackItem& item = items[row];
            // With four tracks each has a quarter of the bar: row 2 moves it from 0.5 to 0.75.
            LSubTaskContext step(task, double(row) * share, share);
            if (needsReopening(item)) {
                if (toMp3)
                    task.SetStatusText(FormatString("Converting %s...", GetFileTitle(item.track.path)));
                TrackItem reopened;
                if (m_adder.MakeTrack(step, toMp3 ? item.track.path : item.path, type, reopened) == AddResult::Stop)
                    return TaskResult::Cancelled;
                // On the way to MP3 an unusable result is taken over too, which marks the track
                // for removal below. On the way back it is passed over, and the track goes on
                // playing its MP3 copy.
                if (toMp3 || reopened.track.source.IsUsable()) {
                    // item.path is left alone: it goes on naming the file that was added, which a
                    // later switch back to an audio CD looks for.
                    item.track.source = reopened.track.source;
                    item.track.path = reopened.track.path;
                    item.roundedSize = reopened.roundedSize;
                    item.fileChannels = reopened.fileChannels;
                    item.lostMs = reopened.lostMs;
                }
            }
            step.SetProgress(1);
        }
        return task.IsCancelled() ? TaskResult::Cancelled : TaskResult::Done;
    });
    if (result != TaskResult::Done)
        return false;

    // Runs from the last row to the first, because removing a row moves up those after it; the
    // rows still to come keep the numbers they have in `items`.
    for (size_t row = items.size(); row-- > 0;) {
        if (items[row].track.source.IsUsable())
            m_compilation.ReplaceTrack(row, std::move(items[row]));
        else
            m_compilation.RemoveRow(row);
    }
    return true;
}

// Goes down into the subfolders and answers whether any file went, which decides the message in
// SwitchTo. A file of exactly 4,294,967,295 bytes stays, one byte more and it goes. Folders stay
// even when this empties them.
bool DiscSwitcher::RemoveOversizeFiles(LFileSystemNode& folder)
{
    bool removed = false;
    for (auto next = folder.Children().begin(); next != folder.Children().end();) {
        // The iterator moves on before the child may be removed, so that the loop does not advance
        // from an entry that is gone.
        LFileSystemNode& child = **next++;
        if (child.IsDirectory()) {
            removed |= RemoveOversizeFiles(child);
        } else if (child.Size() > kLargestIsoFileBytes) {
            m_compilation.RemoveNode(child);
            removed = true;
        }
    }
    return removed;
}

} // namespace tolvane
