#include "app/compilation/mp3_conversions.h"

#include "app/compilation/source_files.h"
#include "base/file_system.h"
#include "base/memory_shortage.h"
#include "base/path.h"
#include "base/system_info.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int kProgressIntervalMs = 100;

} // namespace

struct Mp3Conversions::Job {
    std::string input;
    std::string output;
    bool taken = false; // by the adding, which alone reads this
    TaskResult result = TaskResult::Cancelled;
    Mp3Problem problem;
    bool damaged = false; // IsFoundDamaged
    std::string why;      // the source's GetStateText where it could not be opened
    MemoryShortage shortage;
    int64_t lostMs = 0;
    std::atomic<double> progress = 0;
    LSignalObject finished;
};

Mp3Conversions::Mp3Conversions(std::string folder, MediaClass discClass)
    : m_folder(std::move(folder)), m_settings(ReadMp3EncoderSettings()), m_room(RoomOnMp3Disc(discClass, m_settings))
{}

Mp3Conversions::~Mp3Conversions()
{
    {
        const std::scoped_lock lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_all();
    for (LThread& thread : m_threads)
        thread.RequestStop();
    m_threads.clear();
    for (const Job& job : m_jobs) {
        if (!job.taken && job.result == TaskResult::Done)
            DeleteFile(job.output);
    }
}

void Mp3Conversions::Queue(const LStringList& paths)
{
    {
        const std::scoped_lock lock(m_mutex);
        for (const std::string& path : paths) {
            const std::optional<FileInfo> info = GetFileInfo(path);
            if (!info || info->kind != FileInfo::Kind::Regular || HasExtension(path, ".mp3") ||
                HasNonMediaExtension(path))
                continue;
            Job& job = m_jobs.emplace_back();
            job.input = path;
            job.output = ReserveName(path);
            m_names.insert(job.output);
        }
    }
    m_queued.notify_all();
    while (m_threads.size() < std::min(GetMp3EncoderThreadCount(), m_jobs.size())) {
        if (!m_threads.emplace_back("mp3 encoder").Start([this](LThread& thread) { Work(thread); })) {
            m_threads.pop_back(); // a file that no thread converts is converted when it is taken
            break;
        }
    }
}

// The name that the file would get if those before it had been converted one after the other.
std::string Mp3Conversions::ReserveName(const std::string& path)
{
    return MakeNumberedPath(m_folder, GetFileTitle(path), ".mp3", m_names);
}

void Mp3Conversions::Work(LThread& thread)
{
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [&] { return m_stopping || m_next < m_jobs.size(); });
            if (m_stopping)
                return;
            job = &m_jobs[m_next++];
        }
        // A failed allocation fails this file's conversion, and what it wrote of the file goes.
        if (!job->shortage.Catch([&] { Convert(thread, *job); })) {
            job->result = TaskResult::Failed;
            DeleteFile(job->output);
        }
        {
            const std::scoped_lock lock(m_mutex); // so that the thread that takes the job sees all of it
        }
        job->finished.Set();
    }
}

void Mp3Conversions::Convert(LThread& thread, Job& job)
{
    LProgressRecordingContext context(thread, job.progress);
    LSoundSource source;
    job.result = OpenTrackSource(context, job.input, source, nullptr, m_room);
    job.damaged = IsFoundDamaged(source);
    if (job.result != TaskResult::Done) {
        job.why = source->GetStateText();
        return;
    }
    if (std::optional<std::string> excess = FindExcess(source, m_room)) {
        job.result = TaskResult::Failed;
        job.why = std::move(*excess);
        return;
    }
    const uint64_t bytes = EstimateMp3Bytes(m_settings, source->GetLengthMs());
    {
        const std::scoped_lock lock(m_mutex);
        job.problem = FindRoomForMp3(source, m_folder, m_settings, m_bytesSpoken);
        if (job.problem.kind != Mp3Problem::Kind::None) {
            job.result = TaskResult::Failed;
            return;
        }
        m_bytesSpoken += bytes;
    }
    struct Spoken {
        Mp3Conversions& conversions;
        uint64_t bytes;
        ~Spoken()
        {
            const std::scoped_lock lock(conversions.m_mutex);
            conversions.m_bytesSpoken -= bytes;
        }
    } const spoken{*this, bytes}; // given back however the encoding ends
    job.problem =
        EncodeMp3(context, source, job.output, m_settings, job.result, ReadId3TagFields(job.input), &job.lostMs);
    job.damaged = IsFoundDamaged(source);
}

std::optional<ConversionResult> Mp3Conversions::Take(Messages& messages, LTaskContext& task, const std::string& path,
                                                     std::string& mp3Path, int64_t* lostMs, std::string* why)
{
    Job* job = nullptr;
    {
        const std::scoped_lock lock(m_mutex);
        const auto found =
            std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& job) { return !job.taken && job.input == path; });
        // One that cannot tell when it is done is left to the caller.
        if (found == m_jobs.end() || m_threads.empty() || !found->finished.IsValid())
            return std::nullopt;
        job = &*found;
        job->taken = true;
    }

    task.SetStatusText("Encoding mp3");
    task.SetStatusText(GetFileTitle(path), 1);
    for (WaitResult wait; (wait = task.WaitForSignal(job->finished, kProgressIntervalMs)) != WaitResult::Ready;) {
        if (wait == WaitResult::Stopped) {
            job->taken = false; // its file goes with the others
            return ConversionResult::Cancelled;
        }
        task.SetProgress(job->progress);
    }
    task.SetProgress(1);
    {
        const std::scoped_lock lock(m_mutex); // for what the thread wrote before it set the signal
    }
    job->shortage.PassOn(); // the adding fails as if it had run out itself
    ShowMp3Problem(messages, job->problem);
    if (job->result == TaskResult::Done) {
        mp3Path = job->output;
        if (lostMs)
            *lostMs = job->lostMs;
    }
    if (why)
        *why = job->why;
    return GetConversionResult(job->result, job->problem, job->damaged);
}

} // namespace tolvane
