// An event that threads wait for, alone or together with descriptors.
#pragma once

#include "base/descriptor.h"

#include <poll.h>
#include <vector>

namespace tolvane {

constexpr int kWaitForever = -1;

// Stays set until it is reset. Set() is safe in a signal handler.
//
// The system may have no descriptor to give it (a process has only so many). Such a signal is never set, so whatever
// would wait on it must ask IsValid() first, or it waits for ever.
class LSignalObject {
public:
    LSignalObject();

    bool IsValid() const { return bool(m_event); }
    // Why it is not valid: an errno value such as EMFILE.
    int GetError() const { return m_error; }

    void Set();
    void Reset();
    bool IsSet() const { return Wait(0); }

    // False when the time ran out.
    bool Wait(int timeoutMs = kWaitForever) const;
    // Nothing waits on two signals now (the sound player waits on its source and its thread); the pair form of Wait.
    bool WaitEither(const LSignalObject& other, int timeoutMs = kWaitForever) const;

    // Readable while the signal is set.
    int GetDescriptor() const { return m_event.Get(); }

private:
    Descriptor m_event;
    int m_error = 0;
};

class LPollSet {
public:
    LPollSet() = default;
    explicit LPollSet(int descriptor, short events = POLLIN) { Add(descriptor, events); }

    void Add(int descriptor, short events = POLLIN) { m_entries.push_back({descriptor, events, 0}); }
    void Add(const LSignalObject& signal) { Add(signal.GetDescriptor()); }
    void RemoveLast() { m_entries.pop_back(); }

    // True when any entry is ready; an empty set just lets the time pass.
    bool Wait(int timeoutMs = kWaitForever);
    bool PollNow() { return Wait(0); }

    // As the last wait found it. An error or a hang-up counts as ready.
    bool IsReady(int descriptor) const;

    std::span<const pollfd> Entries() const { return m_entries; }

private:
    std::vector<pollfd> m_entries;
};

} // namespace tolvane
