// Tells when a disc arrives in an optical drive, real or simulated, and when it leaves.
#pragma once

#include <functional>
#include <memory>

namespace tolvane {

enum class MediaEvent {
    Appeared, // also when the content of a loaded disc has changed
    Disappeared,
};

class MediaWatcher {
public:
    // The handler runs on the watcher's own thread, and never once the destructor has returned. Discs that are
    // already loaded raise no event, and neither does anything that happens while disk events are off.
    explicit MediaWatcher(std::function<void(MediaEvent)> handler);
    ~MediaWatcher();

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
};

// On, unless a DiskEventsPause is alive somewhere in the process.
bool DiskEventsEnabled();

// Held by the burn engine while it lists the drives or itself waits for a disc.
class DiskEventsPause {
public:
    DiskEventsPause();
    ~DiskEventsPause();
    DiskEventsPause(const DiskEventsPause&) = delete;
    DiskEventsPause& operator=(const DiskEventsPause&) = delete;
};

} // namespace tolvane
