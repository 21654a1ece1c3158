// Work whose memory grows with what a user or a file brings, which may be more than the process can have. A failed
// allocation ends such work where it happened, and the work fails with a reason of its own, rather than the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

namespace tolvane {

// What a job fails with that ran out of memory, wherever it did.
inline constexpr std::string_view kNoMemoryForJobText = "there is not enough memory for this job";

// False when an allocation failed on the way: what the work held has been let go, and what it had changed outside
// itself is the caller's to undo. Work on another thread catches its own, since a failure there would end the process.
template <typename Work>
[[nodiscard]] bool RunsWithinMemory(Work&& work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A failed allocation on a helper thread, handed to the thread that waits for the helper's work, so that the work
// fails there as it would have had that thread run out itself; a RunsWithinMemory further up that thread catches it.
class MemoryShortage {
public:
    // On the helper: false, and noted, when `work` ran out of memory.
    template <typename Work>
    [[nodiscard]] bool Catch(Work&& work)
    {
        if (RunsWithinMemory(std::forward<Work>(work)))
            return true;
        m_happened = true;
        return false;
    }

    bool Happened() const { return m_happened; }

    // On the waiting thread, once it has the helper's outcome.
    void PassOn() const
    {
        if (m_happened)
            throw std::bad_alloc();
    }

private:
    std::atomic<bool> m_happened = false;
};

// The allocations that have failed in this process so far, on any thread and in any library, the threads that could
// not be started for want of room for their stacks, and the allocations that were refused for the room left
// (CountRefusedAllocation). A build under a sanitizer, whose allocator is its own, counts only those refused.
uint64_t CountFailedAllocations();

// An allocation that was not tried, since the room that the system reports is too little for it. One larger than any
// that a shortage can be told by is a size that a file claimed, and is not counted.
void CountRefusedAllocation(uint64_t bytes);

// For work that a library does for us, which tells a failure by a code of its own even where an allocation of its
// own failed, on its own threads too (FFmpeg says that a file is damaged, or that a codec failed): once the library
// has failed, ThrowIfRanShort fails the work as a shortage of memory, as though the caller's own allocation had
// failed, where an allocation failed anywhere in the process since the watch began. A failure of the library with
// memory to spare, as for a damaged file, stays what it is.
class AllocationWatch {
public:
    AllocationWatch() : m_failedBefore(CountFailedAllocations()) {}

    bool RanShort() const { return CountFailedAllocations() != m_failedBefore; }
    void ThrowIfRanShort() const
    {
        if (RanShort())
            throw std::bad_alloc();
    }

private:
    uint64_t m_failedBefore;
};

} // namespace tolvane
