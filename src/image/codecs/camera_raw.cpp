// Developing a camera raw file takes seconds, so the main thread hands it to a worker and keeps its windows alive.
#include "base/memory_shortage.h"
#include "base/notify.h"
#include "base/thread.h"
#include "image/codecs/image_codec.h"

namespace tolvane {
namespace {

constexpr int kStopPollMs = 10;

// The worker's view of the caller's task: cancelled with the thread, and reporting through the main thread.
class ImageDecodeProgress final : public LForwardingTaskContext {
public:
    ImageDecodeProgress(LThread& thread, const MainThreadChannel& channel, LTaskContext& caller)
        : LForwardingTaskContext(thread), m_channel(channel), m_caller(caller)
    {}

    void ReportError(std::string_view text) override { Post(&LTaskContext::ReportError, std::string(text)); }
    void SetStatusText(std::string_view text, int line) override
    {
        Post(&LTaskContext::SetStatusText, std::string(text), line);
    }
    void SetProgress(double fraction) override { Post(&LTaskContext::SetProgress, fraction); }
    void StartIndeterminateProgress() override { Post(&LTaskContext::StartIndeterminateProgress); }
    void StopIndeterminateProgress() override { Post(&LTaskContext::StopIndeterminateProgress); }

private:
    template <typename Report, typename... Args>
    void Post(Report report, Args... arguments)
    {
        m_channel.Post([caller = &m_caller, report, arguments...] { (caller->*report)(arguments...); });
    }

    const MainThreadChannel& m_channel;
    LTaskContext& m_caller;
};

TaskResult DecodeRawThreaded(LTaskContext& task, ImageDecodeRecord& record)
{
    TaskResult result = TaskResult::Failed;
    MainThreadChannel channel;
    LThread worker("RawDecodeThread");
    MemoryShortage shortage; // of a picture too large, which fails the caller as its own would
    const bool started = worker.Start(
        [&](LThread& thread) {
            (void)shortage.Catch([&] {
                ImageDecodeProgress progress(thread, channel, task);
                result = DecodeImageIO(progress, record, true);
            });
        },
        GetThreadPriority());
    if (!started)
        return task.ErrorF("%s", worker.GetStartFailure());

    if (task.WaitForSignal(worker.FinishedSignal()) == WaitResult::Ready) {
        worker.Join();
        shortage.PassOn();
        return result;
    }
    channel.Close();
    worker.RequestStop();
    task.SetStatusText("Waiting for the process to stop");
    while (!worker.FinishedSignal().Wait(kStopPollMs))
        task.IsCancelled(); // a progress window handles its events here
    return TaskResult::Cancelled;
}

} // namespace

TaskResult DecodeRaw(LTaskContext& task, ImageDecodeRecord& record)
{
    ShowDecoding(task, "RAW");
    return IsMainThread() ? DecodeRawThreaded(task, record) : DecodeImageIO(task, record, true);
}

} // namespace tolvane
