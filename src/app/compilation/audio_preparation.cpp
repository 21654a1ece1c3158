#include "app/compilation/audio_preparation.h"

#include "app/work_folders.h"
#include "audio/effects/sound_effects.h"
#include "audio/effects/sound_tasks.h"
#include "audio/open_audio.h"
#include "audio/writers/mp3_writer.h"
#include "base/file_system.h"
#include "base/path.h"

namespace tolvane {
namespace {

constexpr uint64_t kEstimatedMp3BytesPerSecond = 24000;

bool CheckRoomForMp3(Messages& messages, const LSoundSource& source, const std::string& folder)
{
    if (!IsFolder(folder)) {
        messages.ShowError(
            FormatString(
                "Could not write to temporary folder %s.  Please change temporary folder from the programs options.",
                folder),
            "Write Error");
        return false;
    }
    if (uint64_t(source->GetLengthMs() / 1000) * kEstimatedMp3BytesPerSecond < GetFreeSpace(folder).value_or(0))
        return true;
    messages.ShowError("There is not enough room to encode the file as a new MP3.  Try freeing up some space.",
                       "Not Enough Free Space");
    return false;
}

TaskResult EncodeMp3(LTaskContext& task, const LSoundSource& source, const std::string& path)
{
    source->Seek(0);
    const LSoundWriter writer =
        CreateMp3FileWriter(path, ReadMp3EncoderSettings(), source->GetSampleRate(), source->GetChannels());
    const TaskResult result = WriteSoundToSink(task, "Encoding mp3", source, writer);
    if (result != TaskResult::Done)
        DeleteFile(path);
    return result;
}

} // namespace

std::string MakeNumberedPath(const std::string& folder, const std::string& title, std::string_view extension)
{
    std::string path = PathCombine(folder, title, extension);
    for (int number = 1; FileExists(path); ++number)
        path = PathCombine(folder, title + IntToString(number), extension);
    return path;
}

TaskResult OpenTrackSource(LTaskContext& task, const std::string& path, LSoundSource& source)
{
    source.Reset();
    task.SetStatusText(GetFileName(path), 1);

    // The source keeps its decoded file open. Without a name, that takes up room no longer than this process lives.
    const TemporaryFolder folder = MakeWorkFolder("decoded");
    if (const TaskResult result = OpenAudioForBurn(source, path, task, folder.Path()); result != TaskResult::Done)
        return result;
    source->Seek(0);
    ConvertSoundFormat(kCdSampleRate, kCdChannels, source);
    source = LLimiterEffect::Apply(source);
    return source.IsUsable() ? TaskResult::Done : TaskResult::Failed;
}

TaskResult ConvertToMp3(Messages& messages, LTaskContext& task, const std::string& path, const std::string& folder,
                        std::string& mp3Path)
{
    LSoundSource source;
    if (const TaskResult result = OpenTrackSource(task, path, source); result != TaskResult::Done)
        return result;
    if (!CheckRoomForMp3(messages, source, folder))
        return TaskResult::Failed;
    mp3Path = MakeNumberedPath(folder, GetFileTitle(path), ".mp3");
    task.SetStatusText(GetFileTitle(path), 1);
    return EncodeMp3(task, source, mp3Path);
}

} // namespace tolvane
