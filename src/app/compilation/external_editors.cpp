/*
 * Hands tracks, titles and row names to other programs and takes changed tracks and title lengths
 * back into the compilation. For a track the order of steps matters: the sound of a video is saved
 * as a WAV file, the compilation lets go of the source, the editor runs, and the file is then
 * opened again, with a fresh conversion where an MP3 disc needs one. The work is done on a copy of
 * the row, which ReplaceTrack puts back.
 */
#include "app/compilation/external_editors.h"

#include "app/app_settings.h"
#include "app/compilation/audio_preparation.h"
#include "app/compilation/source_files.h"
#include "app/compilation/video_titles.h"
#include "app/services/sibling_programs.h"
#include "audio/effects/sound_tasks.h"
#include "audio/writers/wav_writer.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/process.h"
#include "gui/controls/file_panels.h"

namespace tolvane {
namespace {

constexpr const char* kReferralTag = "co";

std::optional<std::string> SaveSoundForEditing(Messages& messages, const LAudioCDTrack& track)
{
    const std::optional<std::string> folder = ShowChooseFolderDialog(
        messages.Parent(), {.title = "Please select a folder to store the temporary audio file for editing ",
                            .initialFolder = kEditedAudioFolderSetting.Get()});
    if (!folder)
        return std::nullopt;
    kEditedAudioFolderSetting.Set(*folder);

    const std::string path = MakeNumberedPath(*folder, GetFileTitle(track.path), ".wav");
    const TaskResult result = messages.RunTask({}, [&](LTaskContext& task) {
        const LSoundSource& source = track.source;
        // The source may have been read before and stand anywhere, while the WAV file needs the
        // sound from its start.
        source->Seek(0);
        return WriteSoundToSink(task, "Process Audio", source,
                                CreateWavFileWriter(path, source->GetSampleRate(), source->GetChannels()));
    });
    if (result == TaskResult::Done)
        return path;
    // What was written before a failure or a cancel is no complete WAV file, so it is deleted.
    // Only the failure is reported; after a cancel the user needs no message.
    DeleteFile(path);
    if (result == TaskResult::Failed)
        messages.ShowError(FormatString("Couldn't create %s", messages.Name(path)), "Conversion error");
    return std::nullopt;
}

// Renews what the item holds about its file: the path that is played, the source, the channels,
// the rounded size, the lost time and, on success, the length. Failures are shown here and not
// returned; the item then keeps its old length, and the caller puts it back into the compilation
// all the same.
void ReloadTrack(Messages& messages, Compilation& compilation, TrackItem& item)
{
    bool damaged = false;
    const TaskResult result = messages.RunTask(item.path, [&](LTaskContext& task) {
        // The track may have been playing an MP3 copy made before the edit, so it is first pointed
        // back at the file itself. A conversion below then puts the path of the new copy here.
        item.track.path = item.path;
        item.lostMs = 0;
        if (IsMp3Disc(compilation.Type()) && !HasExtension(item.path, ".mp3")) {
            // The user has already been told why an MP3 cannot be stored.
            switch (ConvertToMp3(messages, task, item.path, compilation.ConversionFolder(), item.track.path,
                                 &item.lostMs)) {
            case ConversionResult::Done:
                break;
            case ConversionResult::Damaged:
                damaged = true;
                return TaskResult::Failed;
            case ConversionResult::BadInput:
                return TaskResult::Failed;
            case ConversionResult::Cancelled:
            case ConversionResult::CannotStore:
                return TaskResult::Cancelled;
            }
        }
        const TaskResult opened = OpenTrackSource(task, item.track.path, item.track.source, &item.fileChannels);
        damaged = opened == TaskResult::Failed && IsFoundDamaged(item.track.source);
        return opened;
    });
    // Comes after the task, when track.path is settled: the MP3 copy where one was made, otherwise
    // the edited file.
    item.roundedSize = GetRoundedFileSize(item.track.path);
    if (result == TaskResult::Done) {
        item.durationMs = item.track.source->GetLengthMs();
        // An override set for the old sound need not fit the new one.
        item.track.lengthOverride = 0;
    } else if (result == TaskResult::Failed && damaged) {
        messages.ShowError(
            FormatString("The file %s is damaged: its sound fails the checks that its format carries, or "
                         "ends before the length that the file states.",
                         messages.Name(item.path)),
            "Damaged File");
    } else if (result == TaskResult::Failed) {
        messages.ShowError(FormatString("Unable to open file %s", messages.Name(item.path)), "Open error");
    }
}

} // namespace

void StartSiblingProgram(Messages& messages, std::string_view name, LStringList arguments)
{
    RunRelatedProgramTask(messages.Parent(),
                          {.name = std::string(name), .arguments = std::move(arguments), .referralTag = kReferralTag});
}

void ShowSoundEditor(Messages& messages)
{
    if (IsProcessRunning(kSoundEditor))
        RunSoundEditor(messages, "-restore", false);
    else
        StartSiblingProgram(messages, kSoundEditor);
}

bool RunSoundEditor(Messages& messages, const std::string& argument, bool wait)
{
    // A new editor is started only when the argument could not be handed to a running one.
    return SendFileToRunningProgram(messages.Parent(), kSoundEditor, argument, wait, "Run Ambrite") ||
           RunRelatedProgramTask(messages.Parent(),
                                 {.name = std::string(kSoundEditor), .arguments = {argument}, .wait = wait});
}

void EditTrackExternally(Messages& messages, Compilation& compilation, size_t row)
{
    TrackItem item = compilation.Tracks()[row];
    if (HasVideoExtension(item.path)) {
        const std::optional<std::string> wavPath = SaveSoundForEditing(messages, item.track);
        if (!wavPath)
            return;
        // From here on the row stands for the WAV file and no longer for the video: this is the
        // path that is edited and reloaded.
        item.path = *wavPath;
    }

    // The editor is about to rewrite the file that the source reads.
    item.track.source.Reset();
    // The reset above reached only this copy of the row; the compilation's own track keeps its
    // source until it is replaced here. The item is copied and not moved, as it is needed again
    // after the edit.
    compilation.ReplaceTrack(row, item);
    RunSoundEditor(messages, item.path, true);
    ReloadTrack(messages, compilation, item);
    compilation.ReplaceTrack(row, std::move(item));
}

void EditTitleExternally(Messages& messages, Compilation& compilation, size_t row)
{
    VideoTitleItem title = compilation.Titles()[row];
    StartSiblingProgram(messages, kVideoEditor, {title.path});
    LSilentTaskContext task;
    // A title that cannot be measured, or whose length is the same, is not replaced, so the
    // compilation is not touched without need.
    if (const std::optional<int64_t> length = MeasureVideoFile(task, title.path);
        length && *length != title.durationMs) {
        title.durationMs = *length;
        compilation.ReplaceTitle(row, std::move(title));
    }
}

void RunLabelProgram(Messages& messages, const Compilation& compilation)
{
    // Each name ends with a line break, the last one too; an empty compilation gives an empty
    // file.
    std::string lines;
    for (size_t row = 0; row < compilation.RowCount(); ++row)
        lines += compilation.RowName(row) + "\n";

    // The file is left for the label program, which reads it in its own time.
    const std::string path = MakeUniquePath(GetCachesFolder(), "tolvane-titles", ".txt");
    if (WriteWholeFile(path, lines))
        StartSiblingProgram(messages, kLabelProgram, {"-new", "disclabel", "-addtext", path});
    else
        messages.ShowError(FormatString("Couldn't create %s", messages.Name(path)));
}

} // namespace tolvane
