/*
 * Runs a producer thread that fills a bounded queue of chunks, which the recording takes out in
 * order. One mutex guards the queue, the error and the two end flags, and one condition variable
 * signals every change to them. The producer waits while the queue is full, and the consumer waits
 * for chunks, for the end or for a cancel.
 */
#include "burn/jobs/read_ahead.h"

#include "burn/device/cdb.h"

namespace tolvane {
namespace {

// 32 MiB in all: five seconds of the fastest CD, and more than one of the fastest DVD.
constexpr size_t kCommandsPerChunk = 16;
constexpr size_t kMostChunks = 32;
constexpr std::chrono::milliseconds kCancelPoll{50};

} // namespace

ReadAhead::ReadAhead(std::vector<SectorRun> runs)
{
    const bool started = m_thread.Start([this, runs = std::move(runs)](LThread&) {
        BurnErrorCode error;
        if (!m_shortage.Catch([&] { error = Produce(runs); }))
            error = BurnError::OutOfResources;
        const std::scoped_lock lock(m_mutex);
        m_error = std::move(error);
        m_ended = true;
        m_changed.notify_all();
    });
    if (!started) {
        m_error = {BurnError::OutOfResources, m_thread.GetStartFailure()};
        // No producer runs, so no lock is needed. Marking the end makes the first wait return this
        // error at once.
        m_ended = true;
    }
}

ReadAhead::~ReadAhead()
{
    const std::scoped_lock lock(m_mutex);
    m_abandoned = true;
    // Wakes a producer that waits for room. The thread is the last member and so is destroyed
    // first, while the mutex and queue still exist.
    m_changed.notify_all();
}

BurnErrorCode ReadAhead::Produce(const std::vector<SectorRun>& runs)
{
    for (const SectorRun& run : runs) {
        // Dividing first keeps whole sectors in each command. If a transfer held 65536 bytes,
        // sectors of 2352 bytes would give 27 to a command and 432 to a chunk.
        const auto chunkSectors = uint32_t(mmc::kLongestTransfer / run.sectorSize * kCommandsPerChunk);
        for (uint32_t first = 0; first < run.count; first += chunkSectors) {
            const uint32_t count = std::min(chunkSectors, run.count - first);
            Chunk chunk{LByteBuffer(count * run.sectorSize), run.sectorSize, first + count == run.count};
            // Filled without the lock, so that a slow source does not keep the recording from
            // chunks that are ready.
            if (BurnErrorCode error = run.fill ? run.fill(first, chunk.bytes) : BurnErrorCode(); error.Failed())
                return error;

            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_abandoned || m_chunks.size() < kMostChunks; });
            if (m_abandoned)
                return BurnError::Cancelled;
            m_chunks.push_back(std::move(chunk));
            m_changed.notify_all();
        }
    }
    return {};
}

BurnErrorCode ReadAhead::WaitForChunks(LTaskContext& task, std::unique_lock<std::mutex>& lock, size_t count)
{
    while (!task.IsCancelled()) {
        // A cancel does not signal m_changed, so the wait ends every 50 ms to look for one.
        if (m_changed.wait_for(lock, kCancelPoll, [&] { return m_ended || m_chunks.size() >= count; })) {
            // What was read before the reading failed is written first.
            if (m_chunks.size() >= count)
                return {};
            m_shortage.PassOn(); // the recording fails as if its own thread had run out
            // Holds no error when every run was produced, so WaitUntilFull also succeeds for a
            // recording of fewer than 32 chunks.
            return m_error;
        }
    }
    return BurnError::Cancelled;
}

BurnErrorCode ReadAhead::WaitUntilFull(LTaskContext& task)
{
    std::unique_lock lock(m_mutex);
    return WaitForChunks(task, lock, kMostChunks);
}

BurnErrorCode ReadAhead::Next(LTaskContext& task, Chunk& chunk)
{
    std::unique_lock lock(m_mutex);
    if (BurnErrorCode error = WaitForChunks(task, lock, 1); error.Failed())
        return error;
    // Reached when the caller asks for more after the last chunk of a reading that ended well.
    if (m_chunks.empty())
        return BurnError::Unknown;
    chunk = std::move(m_chunks.front());
    m_chunks.pop_front();
    m_changed.notify_all();
    return {};
}

} // namespace tolvane
