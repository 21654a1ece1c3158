/*
 * Runs external decoder programs as child processes to turn a source file into the output that the
 * request names. Each decoder first obtains its program through EnsureComponent and fails without
 * it. The QCP and RCA VOC decoders then work on a copy in a temporary folder and move the result
 * out, while the AMR decoder hands the program both paths directly.
 */
#include "audio/readers/decoder_programs.h"

#include "audio/codec_programs/codec_formats.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/process.h"
#include "services/components/components.h"

namespace tolvane {
namespace {

TaskResult RunDecoderProcess(LTaskContext& task, std::string_view title, const std::string& sourcePath,
                             const LStringList& command)
{
    task.SetStatusText(title, 0);
    task.SetStatusText(GetFileName(sourcePath), 1);
    std::optional<ChildProcess> child = ChildProcess::Start(command, {});
    if (!child)
        return TaskResult::Failed;

    task.StartIndeterminateProgress();
    const WaitResult result = child->Wait(task);
    task.StopIndeterminateProgress();
    // Done says only that the process ended, not that it decoded anything; any other outcome of
    // the wait counts as a cancel.
    return result == WaitResult::Ready ? TaskResult::Done : TaskResult::Cancelled;
}

// For the programs that write a WAVE file beside their input, which must not happen among the user's files.
TaskResult DecodeCopy(LTaskContext& task, const AudioDecodeRequest& request, std::string_view title,
                      LStringList command, std::string_view copyExtension)
{
    const TemporaryFolder folder(GetCachesFolder(), "tolvane-decode");
    const std::string copy = PathCombine(folder.Path(), "0", copyExtension);
    if (!folder || !CopyFileReplacing(request.sourcePath, copy))
        return TaskResult::Failed;

    // The input comes last, after the options: RCA VOC runs as the program, -w and the copy.
    command.push_back(copy);
    if (const TaskResult result = RunDecoderProcess(task, title, request.sourcePath, command);
        result != TaskResult::Done)
        return result;
    // The result is expected under the copy's name: 0.voc gives 0.wav. If the program wrote none,
    // the move fails and the decode with it.
    return MovePath(ChangeFileExtension(copy, ".wav"), request.outputPath) ? TaskResult::Done : TaskResult::Failed;
}

} // namespace

TaskResult DecodeQcpFile(LTaskContext& task, AudioDecodeRequest& request)
{
    const std::optional<std::string> program = EnsureComponent(task, "qcpdec");
    return program ? DecodeCopy(task, request, "Decoding QCP File", {*program}, "") : TaskResult::Failed;
}

TaskResult DecodeRcaVocFile(LTaskContext& task, AudioDecodeRequest& request)
{
    const std::optional<std::string> program = EnsureComponent(task, "devoc");
    return program ? DecodeCopy(task, request, "Decoding RCA VOC file", {*program, "-w"}, ".voc") : TaskResult::Failed;
}

TaskResult DecodeAmrFile(LTaskContext& task, AudioDecodeRequest& request)
{
    const std::optional<std::string> program = EnsureComponent(task, "amrdec3x64");
    if (!program)
        return TaskResult::Failed;
    request.sampleRate = kAmrSampleRate;
    // Absolute, so that no name is taken for an option.
    return RunDecoderProcess(task, "Decoding AMR file", request.sourcePath,
                             {*program, GetAbsolutePath(request.sourcePath), GetAbsolutePath(request.outputPath)});
}

} // namespace tolvane
