// Work whose memory grows with what a user or a file brings, which may be more than the process can have. A failed
// allocation ends such work where it happened, and the work fails with a reason of its own, rather than the process.
#pragma once

#include <new>
#include <utility>

namespace tolvane {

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

} // namespace tolvane
