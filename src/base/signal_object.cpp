#include "base/signal_object.h"

#include "base/clock.h"

#include <cerrno>
#include <sys/eventfd.h>

namespace tolvane {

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
    const Deadline deadline(timeoutMs);
    int ready = 0;
    do
        ready = poll(m_entries.data(), m_entries.size(), deadline.RemainingMs());
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool LPollSet::IsReady(int descriptor) const
{
    return std::ranges::any_of(m_entries, [&](const pollfd& entry) { return entry.fd == descriptor && entry.revents; });
}

} // namespace tolvane
