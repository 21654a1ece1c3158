/*
 * Opens sound files as sources in the format of a CD, and encodes such sources as MP3 files.
 * ConvertToMp3 runs the whole path: open, compare with the room on the disc, check the space in
 * the folder, pick a free name, then encode. OpenTrackSource also serves tracks that are burned
 * without becoming MP3 files. How a task ended and what went wrong in storing travel apart, as a
 * TaskResult and an Mp3Problem, until GetConversionResult joins them.
 */
#include "app/compilation/audio_preparation.h"

#include "app/compilation/disc_figures.h"
#include "app/work_folders.h"
#include "audio/effects/sound_effects.h"
#include "audio/effects/sound_tasks.h"
#include "audio/open_audio.h"
#include "audio/tags/sound_metadata.h"
#include "audio/writers/mp3_writer.h"
#include "base/descriptor.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system_info.h"

#include <algorithm>

namespace tolvane {
// The estimate and bytesSpoken together must stay below the free space; an exact fit is refused.
// Free space that cannot be read counts as 0 and so gives NoRoom.
Mp3Problem FindRoomForMp3(const LSoundSource& source, const std::string& folder, const Mp3EncoderSettings& settings,
                          uint64_t bytesSpoken)
{
    if (!IsFolder(folder))
        return {Mp3Problem::Kind::NoFolder, folder};
    if (EstimateMp3Bytes(settings, source->GetLengthMs()) + bytesSpoken < GetFreeSpace(folder).value_or(0))
        return {};
    return {Mp3Problem::Kind::NoRoom, folder};
}

// The return value tells only of trouble in storing the file. A caller must read `result` as well:
// Failed with no problem means that the sound itself could not be checked or encoded.
Mp3Problem EncodeMp3(LTaskContext& task, const LSoundSource& source, const std::string& path,
                     const Mp3EncoderSettings& settings, TaskResult& result, const Id3TagFields& tags, int64_t* lostMs)
{
    // Damage that only the file's own checks find must not become an MP3 file either.
    if (result = CheckTrackSource(task, source); result != TaskResult::Done)
        return {};
    source->Seek(0);
    const LSoundWriter writer =
        CreateMp3FileWriter(path, settings, source->GetSampleRate(), source->GetChannels(), tags);
    result = WriteSoundToSink(task, "Encoding mp3", source, writer);
    // The decoder has been read to the end, so it knows all that it passed over.
    if (int64_t lost = 0; lostMs && result == TaskResult::Done && source->Query(SoundQuery::LostMilliseconds, lost))
        *lostMs = std::max<int64_t>(lost, 0);
    if (result == TaskResult::Done)
        return {};
    // The writer is closed before the deletion, since some systems do not delete a file that is
    // still open. No partial MP3 is meant to stay behind, after a cancel either.
    writer->Close();
    DeleteFile(path);
    if (const int error = writer->GetStorageError(); error != 0 && result != TaskResult::Cancelled)
        return {Mp3Problem::Kind::CannotWrite, path, error};
    return {};
}

Id3TagFields ReadId3TagFields(const std::string& path)
{
    LSoundMetadata tags;
    ReadSoundFileTags(tags, path);
    std::string title = tags.Get(kTagTitle);
    // A missing title falls back to the name of the file, and a negative track number becomes 0.
    return {.title = title.empty() ? GetFileTitle(path) : std::move(title),
            .artist = tags.Get(kTagArtist),
            .album = tags.Get(kTagAlbum),
            .genre = tags.Get(kTagGenre),
            .trackNumber = std::max(0, ParseInt(tags.Get(kTagTrackNumber)))};
}

void ShowMp3Problem(Messages& messages, const Mp3Problem& problem)
{
    switch (problem.kind) {
    case Mp3Problem::Kind::None:
        break;
    case Mp3Problem::Kind::NoFolder:
        messages.ShowError(
            FormatString(
                "Could not write to temporary folder %s.  Please change temporary folder from the programs options.",
                messages.Name(problem.path)),
            "Write Error");
        break;
    case Mp3Problem::Kind::NoRoom:
        messages.ShowError("There is not enough room to encode the file as a new MP3.  Try freeing up some space.",
                           "Not Enough Free Space");
        break;
    case Mp3Problem::Kind::CannotWrite:
        ShowMp3StorageError(messages, problem.path, problem.systemError);
        break;
    }
}

// The order decides. A storage problem wins over the task's result, because it would hit the next
// file too: MakeTrack stops on CannotStore but goes on after BadInput. `damaged` counts only once
// the task has failed.
ConversionResult GetConversionResult(TaskResult result, const Mp3Problem& problem, bool damaged)
{
    if (problem.kind != Mp3Problem::Kind::None)
        return ConversionResult::CannotStore;
    if (result == TaskResult::Done)
        return ConversionResult::Done;
    if (result == TaskResult::Cancelled)
        return ConversionResult::Cancelled;
    return damaged ? ConversionResult::Damaged : ConversionResult::BadInput;
}

// Leaves one processor free where there are several: 8 give 7 threads, and 1 still gives 1.
size_t GetMp3EncoderThreadCount()
{
    return size_t(std::max(GetProcessorCount() - 1, 1));
}

// Kilobits a second times milliseconds gives bits, so 240000 ms at 192 kbit/s come to 5760000
// bytes. A variable rate is taken at its maximum, so that the space check errs on the high side.
uint64_t EstimateMp3Bytes(const Mp3EncoderSettings& settings, int64_t durationMs)
{
    const int kilobitsPerSecond = settings.constantBitRate ? settings.cbrBitRate : settings.vbrMaxBitRate;
    return uint64_t(std::max<int64_t>(durationMs, 0) * kilobitsPerSecond / 8);
}

SoundRoom RoomOnMp3Disc(MediaClass discClass, const Mp3EncoderSettings& settings, uint64_t bytesTaken)
{
    // A variable rate, or an average one, goes down to the least that MPEG-1 has where the sound is silent.
    const int kilobitsPerSecond = settings.constantBitRate ? settings.cbrBitRate : kLeastMpeg1BitRate;
    const uint64_t bytes = GetLikelyDiscBytes(discClass);
    // The sizes are unsigned, so a disc already overfull must be caught here or the difference
    // would wrap to a huge number. With 700000000 bytes left at 128 kbit/s, the longest sound is
    // 43750000 ms, about 12 hours.
    const uint64_t left = bytes > bytesTaken ? bytes - bytesTaken : 0;
    // A kilobit a second is a bit a millisecond.
    return {.longestMs = int64_t(left * 8 / uint64_t(std::max(kilobitsPerSecond, 1))),
            .holder = FormatString("a %s of MP3 files at %d kbit/s", GetMediaClassName(discClass), kilobitsPerSecond)};
}

// Nothing is returned when the sound fits, and a length equal to the longest still does.
std::optional<std::string> FindExcess(const LSoundSource& source, const SoundRoom& room)
{
    const int64_t lengthMs = source->GetLengthMs();
    if (lengthMs <= room.longestMs)
        return std::nullopt;
    return room.DescribeExcess(lengthMs);
}

void ShowMp3StorageError(Messages& messages, const std::string& path, int systemError)
{
    messages.ShowError(FormatString("Could not write %s: %s", messages.Name(path), SystemErrorText(systemError)),
                       "Write Error");
}

// The first choice has no number: with Song.mp3 and Song1.mp3 in use, the result is Song2.mp3.
// `taken` holds full paths, for names that are spoken for without a file on disk yet.
std::string MakeNumberedPath(const std::string& folder, const std::string& title, std::string_view extension,
                             const std::set<std::string>& taken)
{
    std::string path = PathCombine(folder, title, extension);
    for (int number = 1; taken.contains(path) || FileExists(path); ++number)
        path = PathCombine(folder, title + IntToString(number), extension);
    return path;
}

// After a failure `source` must still hold an object, because callers ask it for its state and its
// text to explain what went wrong.
TaskResult OpenTrackSource(LTaskContext& task, const std::string& path, LSoundSource& source, int* fileChannels,
                           const SoundRoom& room)
{
    source.Reset();
    task.SetStatusText(GetFileName(path), 1);

    // The source keeps its decoded file open. Without a name, that takes up room no longer than this process lives.
    const TemporaryFolder folder = MakeWorkFolder("decoded");
    if (const TaskResult result = OpenAudioForBurn(source, path, task, folder.Path(), room); result != TaskResult::Done)
        return result;
    source->Seek(0);
    // Read before the conversion below, after which the source has the channels of a CD whatever
    // the file had.
    if (fileChannels)
        *fileChannels = source->GetChannels();
    ConvertSoundFormat(kCdSampleRate, kCdChannels, source);
    // The limiter comes after the conversion, so it also sees peaks that a change of rate or
    // channels has raised.
    source = LLimiterEffect::Apply(source);
    return source.IsUsable() ? TaskResult::Done : TaskResult::Failed;
}

bool IsFoundDamaged(const LSoundSource& source)
{
    return source->GetState() == SoundState::Corrupt;
}

TaskResult CheckTrackSource(LTaskContext& task, const LSoundSource& source)
{
    // A share of zero keeps the check from moving the task's progress.
    LSubTaskContext quiet(task, 0, 0);
    switch (source->CheckWholeFile(quiet)) {
    // A format that carries no checks passes, as nothing speaks against its sound.
    case SoundCheck::None:
    case SoundCheck::Passed:
        return TaskResult::Done;
    case SoundCheck::Failed:
        return TaskResult::Failed;
    case SoundCheck::Cancelled:
        break;
    }
    return TaskResult::Cancelled;
}

// `mp3Path` is set before the encoding, so it may name a file that was deleted again; only Done
// makes it usable. Storage problems are shown here, while trouble with the input is left for the
// caller to tell.
ConversionResult ConvertToMp3(Messages& messages, LTaskContext& task, const std::string& path,
                              const std::string& folder, std::string& mp3Path, int64_t* lostMs, std::string* why,
                              const SoundRoom& room)
{
    LSoundSource source;
    if (const TaskResult result = OpenTrackSource(task, path, source, nullptr, room); result != TaskResult::Done) {
        if (why)
            *why = source->GetStateText();
        return GetConversionResult(result, {}, IsFoundDamaged(source));
    }
    // Too long a sound comes back as BadInput with `why` filled, and MakeTrack tells that apart
    // from a file that is no sound by the text.
    if (std::optional<std::string> excess = FindExcess(source, room)) {
        if (why)
            *why = std::move(*excess);
        return ConversionResult::BadInput;
    }
    const Mp3EncoderSettings settings = ReadMp3EncoderSettings();
    if (const Mp3Problem problem = FindRoomForMp3(source, folder, settings); problem.kind != Mp3Problem::Kind::None) {
        ShowMp3Problem(messages, problem);
        return ConversionResult::CannotStore;
    }
    mp3Path = MakeNumberedPath(folder, GetFileTitle(path), ".mp3");
    task.SetStatusText(GetFileTitle(path), 1);
    TaskResult result = TaskResult::Failed;
    const Mp3Problem problem = EncodeMp3(task, source, mp3Path, settings, result, ReadId3TagFields(path), lostMs);
    ShowMp3Problem(messages, problem);
    // Damage found while encoding leaves `why` as it was, so MakeTrack puts its general wording in
    // place of an empty one.
    return GetConversionResult(result, problem, IsFoundDamaged(source));
}

} // namespace tolvane
