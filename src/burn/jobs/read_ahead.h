// Produces the sectors of a recording on a thread of its own, well before the drive asks for them.
#pragma once

#include "base/bytes.h"
#include "base/memory_shortage.h"
#include "base/thread.h"
#include "burn/burn_error.h"

#include <condition_variable>
#include <deque>

namespace tolvane {

// Sectors of one size that are written without a break: a pause, a track or a whole image.
struct SectorRun {
    uint32_t count = 0;
    size_t sectorSize = 0;
    // Called in order, with a buffer of zeros. Without it the run is silence.
    std::function<BurnErrorCode(uint32_t firstSector, MutableByteSpan sectors)> fill;
};

class ReadAhead {
public:
    // Whole sectors of one run.
    struct Chunk {
        LByteBuffer bytes;
        size_t sectorSize = 0;
        bool endsRun = false;
    };

    explicit ReadAhead(std::vector<SectorRun> runs);
    ~ReadAhead();

    // Returns when the buffer is full or holds everything, or with the error of a source. Where the reading ran out of
    // memory, these throw std::bad_alloc once the sectors read before are taken, as the caller's own allocation would.
    BurnErrorCode WaitUntilFull(LTaskContext& task);
    BurnErrorCode Next(LTaskContext& task, Chunk& chunk);

private:
    BurnErrorCode Produce(const std::vector<SectorRun>& runs);
    BurnErrorCode WaitForChunks(LTaskContext& task, std::unique_lock<std::mutex>& lock, size_t count);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_chunks;
    BurnErrorCode m_error;
    bool m_ended = false;
    bool m_abandoned = false;
    MemoryShortage m_shortage;
    LThread m_thread{"READ AHEAD"};
};

} // namespace tolvane
