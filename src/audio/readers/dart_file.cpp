/*
 * Copies the bytes behind a Dart file's fixed-size header, unchanged, into a WAVE file whose
 * header declares them as TrueSpeech. The WAVE header is written first, from the source's size, so
 * nothing in it has to be patched later. A cancel between two chunks leaves a partial output to
 * the caller.
 */
#include "audio/readers/dart_file.h"

#include "base/file.h"

namespace tolvane {
namespace {

constexpr uint64_t kDartHeaderBytes = 1024;
constexpr size_t kCopyBytes = 32768;
constexpr int kLockWaitMs = 1000;

LByteBuffer TrueSpeechHeader(uint64_t dataBytes)
{
    ByteWriter out;
    out.Text("RIFF");
    // Besides the data, 70 bytes follow this field: 4 for WAVE, 8 + 50 for the format chunk and 8
    // for the head of the data chunk.
    out.U32Le(70 + dataBytes);
    out.Text("WAVEfmt ");
    out.U32Le(50);
    out.U16Le(34);   // WAVE_FORMAT_DSPGROUP_TRUESPEECH
    out.U16Le(1);    // channels
    out.U32Le(8000); // sample rate
    out.U32Le(1067); // bytes per second
    out.U16Le(32);   // block alignment
    out.U16Le(1);    // bits per sample
    out.U16Le(32);   // extra format bytes:
    out.U16Le(1);    // revision
    out.U16Le(240);  // samples per block
    out.Zeros(28);
    out.Text("data");
    out.U32Le(dataBytes);
    return out.Take();
}

} // namespace

TaskResult ConvertDartFileToWav(LTaskContext& task, AudioDecodeRequest& request)
{
    task.SetStatusText("Loading Dart File", 0);
    task.SetStatusText(request.sourcePath, 1);
    task.SetProgress(0);

    LBufferedFileReader source(request.sourcePath);
    if (!source.IsOpen() || !LockFileWithRetry(source.GetDescriptor(), LockKind::Shared, kLockWaitMs))
        return TaskResult::Failed;

    // A source shorter than its header counts as just the header, so the unsigned subtraction
    // below gives 0 and not a huge length.
    const uint64_t size = std::max(source.Size(), kDartHeaderBytes);
    FileWriter output(request.outputPath);
    output.Write(TrueSpeechHeader(size - kDartHeaderBytes));
    for (uint64_t offset = kDartHeaderBytes; offset < size && output.Ok(); offset += kCopyBytes) {
        if (task.IsCancelled())
            return TaskResult::Cancelled;
        task.SetProgress(static_cast<double>(offset) / static_cast<double>(size));
        output.Write(source.ReadBytesAt(offset, kCopyBytes));
    }
    return output.Close() && source.Error() == 0 ? TaskResult::Done : TaskResult::Failed;
}

} // namespace tolvane
