/*
 * Makes an event out of an eventfd counter, so that a thread can wait for it in the same call as
 * for other descriptors. Set() makes the counter non-zero and the descriptor readable, Reset()
 * reads it back to zero, and waiting leaves it as it is. The waits of a signal go through
 * LPollSet::Wait(), which leaves what it found in the entries for IsReady().
 */
#include "base/signal_object.h"

#include "base/clock.h"

#include <algorithm>
#include <cerrno>
#include <sys/eventfd.h>
#include <sys/select.h>

namespace tolvane {
namespace {

// poll() refuses more entries than the process may open descriptors, as when the limit has been lowered under a
// running process; select() takes every descriptor below FD_SETSIZE, whatever the limit. A hang-up or an error
// makes a descriptor readable there too.
int WaitBySelect(std::span<pollfd> entries, int timeoutMs)
{
    fd_set reading, writing, exceptions;
    FD_ZERO(&reading);
    FD_ZERO(&writing);
    FD_ZERO(&exceptions);
    int highest = -1;
    for (const pollfd& entry : entries) {
        if (entry.fd < 0)
            continue;
        // FD_SET would write outside the fd_set here. The caller repeats only on EINTR, so this
        // error ends its wait with false.
        if (entry.fd >= FD_SETSIZE) {
            errno = EINVAL;
            return -1;
        }
        if (entry.events & POLLIN)
            FD_SET(entry.fd, &reading);
        if (entry.events & POLLOUT)
            FD_SET(entry.fd, &writing);
        FD_SET(entry.fd, &exceptions);
        highest = std::max(highest, entry.fd);
    }
    // 1500 ms becomes 1 s and 500,000 us. A negative timeout passes no timeval at all, which means
    // no limit.
    timeval timeout{.tv_sec = timeoutMs / 1000, .tv_usec = timeoutMs % 1000 * 1000};
    const int count = select(highest + 1, &reading, &writing, &exceptions, timeoutMs < 0 ? nullptr : &timeout);
    if (count <= 0)
        return count;
    int ready = 0;
    for (pollfd& entry : entries) {
        entry.revents = 0;
        if (entry.fd < 0)
            continue;
        if (FD_ISSET(entry.fd, &reading))
            entry.revents |= POLLIN;
        if (FD_ISSET(entry.fd, &writing))
            entry.revents |= POLLOUT;
        if (FD_ISSET(entry.fd, &exceptions))
            entry.revents |= POLLPRI;
        // select() counts a descriptor once for each set it is in; poll() counts entries, and so
        // does this.
        ready += entry.revents != 0;
    }
    return ready;
}

} // namespace

LSignalObject::LSignalObject() : m_event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!m_event)
        m_error = errno;
}

void LSignalObject::Set()
{
    const uint64_t one = 1;
    WriteAll(m_event.Get(), BytesOf(std::span(&one, 1)));
}

void LSignalObject::Reset()
{
    // One read clears any number of earlier Set() calls. The descriptor does not block, so
    // resetting an event that is not set does not wait for one.
    uint64_t count = 0;
    ReadAll(m_event.Get(), WritableBytesOf(std::span(&count, 1)));
}

bool LSignalObject::Wait(int timeoutMs) const
{
    return LPollSet(GetDescriptor()).Wait(timeoutMs);
}

bool LSignalObject::WaitEither(const LSignalObject& other, int timeoutMs) const
{
    LPollSet both(GetDescriptor());
    both.Add(other);
    return both.Wait(timeoutMs);
}

bool LPollSet::Wait(int timeoutMs)
{
    // Fixed once, so that a wait interrupted by signals goes on with the time that is left and
    // does not start afresh.
    const Deadline deadline(timeoutMs);
    int ready = 0;
    do {
        ready = poll(m_entries.data(), m_entries.size(), deadline.RemainingMs());
        if (ready < 0 && errno == EINVAL)
            ready = WaitBySelect(m_entries, deadline.RemainingMs());
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool LPollSet::IsReady(int descriptor) const
{
    return std::ranges::any_of(m_entries, [&](const pollfd& entry) { return entry.fd == descriptor && entry.revents; });
}

} // namespace tolvane
