// Keeping the computer awake and hearing that it is about to sleep, through logind. Where that is not running, these
// do nothing. They need a Qt application object, and belong to its thread.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace tolvane {

// While one exists, the computer does not fall asleep for being idle. The user can still put it to sleep.
class IdleSleepInhibitor {
public:
    explicit IdleSleepInhibitor(std::string_view reason);

private:
    std::shared_ptr<void> m_lock;
};

// Sleep waits, for a few seconds at most, until the handler has returned.
class SleepWatcher {
public:
    explicit SleepWatcher(std::function<void()> beforeSleep);
    ~SleepWatcher();

private:
    class Listener;
    Listener* m_listener; // deletes itself, since its handler may be what ends the watch
};

} // namespace tolvane
