#include "app/compilation/audio_preparation.h"

#include "app/work_folders.h"
#include "audio/effects/sound_effects.h"
#include "audio/effects/sound_tasks.h"
#include "audio/open_audio.h"
#include "audio/writers/mp3_writer.h"
#include "base/descriptor.h"
#include "base/file_system.h"
#include "base/path.h"

#include <algorithm>

namespace tolvane {
namespace {

bool CheckRoomForMp3(Messages& messages, const LSoundSource& source, const std::string& folder,
                     const Mp3EncoderSettings& settings)
{
    if (!IsFolder(folder)) {
        messages.ShowError(
            FormatString(
                "Could not write to temporary folder %s.  Please change temporary folder from the programs options.",
                folder),
            "Write Error");
        return false;
    }
    if (EstimateMp3Bytes(settings, source->GetLengthMs()) < GetFreeSpace(folder).value_or(0))
        return true;
    messages.ShowError("There is not enough room to encode the file as a new MP3.  Try freeing up some space.",
                       "Not Enough Free Space");
    return false;
}

ConversionResult EncodeMp3(Messages& messages, LTaskContext& task, const LSoundSource& source, const std::string& path,
                           const Mp3EncoderSettings& settings)
{
    source->Seek(0);
    const LSoundWriter writer = CreateMp3FileWriter(path, settings, source->GetSampleRate(), source->GetChannels());
    const TaskResult result = WriteSoundToSink(task, "Encoding mp3", source, writer);
    if (result == TaskResult::Done)
        return ConversionResult::Done;
    writer->Close();
    DeleteFile(path);
    if (result == TaskResult::Cancelled)
        return ConversionResult::Cancelled;
    if (const int error = writer->GetStorageError(); error != 0) {
        ShowMp3StorageError(messages, path, error);
        return ConversionResult::CannotStore;
    }
    return ConversionResult::BadInput;
}

} // namespace

uint64_t EstimateMp3Bytes(const Mp3EncoderSettings& settings, int64_t durationMs)
{
    const int kilobitsPerSecond = settings.constantBitRate ? settings.cbrBitRate : settings.vbrMaxBitRate;
    return uint64_t(std::max<int64_t>(durationMs, 0) * kilobitsPerSecond / 8);
}

void ShowMp3StorageError(Messages& messages, const std::string& path, int systemError)
{
    messages.ShowError(FormatString("Could not write %s: %s", path, SystemErrorText(systemError)), "Write Error");
}

std::string MakeNumberedPath(const std::string& folder, const std::string& title, std::string_view extension)
{
    std::string path = PathCombine(folder, title, extension);
    for (int number = 1; FileExists(path); ++number)
        path = PathCombine(folder, title + IntToString(number), extension);
    return path;
}

TaskResult OpenTrackSource(LTaskContext& task, const std::string& path, LSoundSource& source, int* fileChannels)
{
    source.Reset();
    task.SetStatusText(GetFileName(path), 1);

    // The source keeps its decoded file open. Without a name, that takes up room no longer than this process lives.
    const TemporaryFolder folder = MakeWorkFolder("decoded");
    if (const TaskResult result = OpenAudioForBurn(source, path, task, folder.Path()); result != TaskResult::Done)
        return result;
    source->Seek(0);
    if (fileChannels)
        *fileChannels = source->GetChannels();
    ConvertSoundFormat(kCdSampleRate, kCdChannels, source);
    source = LLimiterEffect::Apply(source);
    return source.IsUsable() ? TaskResult::Done : TaskResult::Failed;
}

ConversionResult ConvertToMp3(Messages& messages, LTaskContext& task, const std::string& path,
                              const std::string& folder, std::string& mp3Path)
{
    LSoundSource source;
    if (const TaskResult result = OpenTrackSource(task, path, source); result != TaskResult::Done)
        return result == TaskResult::Cancelled ? ConversionResult::Cancelled : ConversionResult::BadInput;
    const Mp3EncoderSettings settings = ReadMp3EncoderSettings();
    if (!CheckRoomForMp3(messages, source, folder, settings))
        return ConversionResult::CannotStore;
    mp3Path = MakeNumberedPath(folder, GetFileTitle(path), ".mp3");
    task.SetStatusText(GetFileTitle(path), 1);
    return EncodeMp3(messages, task, source, mp3Path, settings);
}

} // namespace tolvane
