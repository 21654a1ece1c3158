/*
 * Moves whole buffers through descriptors and manages their ownership, blocking mode and locks.
 * The four transfer functions share one loop, Transfer, and differ only in the system call they
 * hand it. Readers pass on its count, while writers compare that count with the size asked for.
 */
#include "base/descriptor.h"

#include "base/clock.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace tolvane {
namespace {

// Repeats `step(bytes done so far)` until all are done or it returns 0.
template <typename Step>
std::optional<size_t> Transfer(size_t total, Step step)
{
    size_t done = 0;
    while (done < total) {
        // An interrupted call has moved nothing and is repeated from the same place. With a total
        // of 0 no step runs, so the callers never index an empty buffer.
        const ssize_t count = step(done);
        if (count == 0)
            break;
        if (count > 0)
            done += size_t(count);
        else if (errno != EINTR)
            return std::nullopt;
    }
    return done;
}

} // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Taken from `other` before closing, so that assigning an object to itself keeps its
    // descriptor.
    const int descriptor = other.Release();
    Close();
    m_descriptor = descriptor;
    return *this;
}

bool Descriptor::Close()
{
    // Release comes first, so the number is forgotten even when close fails and cannot be closed
    // twice.
    return m_descriptor < 0 || close(Release()) == 0;
}

std::optional<size_t> ReadAll(int descriptor, MutableByteSpan buffer)
{
    return Transfer(buffer.size(), [&](size_t done) { return read(descriptor, &buffer[done], buffer.size() - done); });
}

std::optional<size_t> ReadAllAt(int descriptor, uint64_t offset, MutableByteSpan buffer)
{
    return Transfer(buffer.size(), [&](size_t done) {
        return pread(descriptor, &buffer[done], buffer.size() - done, off_t(offset + done));
    });
}

bool WriteAll(int descriptor, ByteSpan bytes)
{
    const auto step = [&](size_t done) { return write(descriptor, &bytes[done], bytes.size() - done); };
    // An empty result equals no size, so a failure and a short write both give false.
    return Transfer(bytes.size(), step) == bytes.size();
}

bool WriteAllAt(int descriptor, uint64_t offset, ByteSpan bytes)
{
    const auto step = [&](size_t done) {
        return pwrite(descriptor, &bytes[done], bytes.size() - done, off_t(offset + done));
    };
    return Transfer(bytes.size(), step) == bytes.size();
}

bool SetNonBlocking(int descriptor)
{
    const int flags = fcntl(descriptor, F_GETFL);
    return flags >= 0 && fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool LockFileWithRetry(int descriptor, LockKind kind, int timeoutMs)
{
    constexpr int kLongestPauseMs = 32;
    const Deadline deadline(timeoutMs);
    // Pauses double from 1 ms to 32 ms, and the last is cut to the time left. The lock is tried
    // before the deadline is looked at, so at least once.
    for (int pauseMs = 1;; pauseMs = std::min(2 * pauseMs, kLongestPauseMs)) {
        if (flock(descriptor, (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK || deadline.HasPassed())
            return false;
        poll(nullptr, 0, deadline.RemainingMs(pauseMs));
    }
}

std::string SystemErrorText(int error)
{
    return std::generic_category().message(error);
}

} // namespace tolvane
