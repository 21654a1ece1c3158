// Reads the disc in the target drive away from the main thread: a drive that spins up takes seconds to answer.
#pragma once

#include "app/compilation/disc_figures.h"
#include "base/notify.h"
#include "base/thread.h"

namespace tolvane {

struct CapacityResult {
    TargetDisc disc;
    std::string driveName;
    bool hasDvdRecorder = false;
    bool hasBluRayRecorder = false;
};

// The disc and the drive's name; the other drives are not looked at.
CapacityResult ReadTargetCapacity(LTaskContext& task);

class ThreadGetCapacity {
public:
    // The result arrives on the main thread.
    explicit ThreadGetCapacity(std::function<void(CapacityResult)> onResult) : m_onResult(std::move(onResult)) {}

    void Restart();

    // Returns when the drive is free. A result that is still on its way is dropped.
    void Stop();

private:
    std::function<void(CapacityResult)> m_onResult;
    unsigned m_run = 0;
    MainThreadChannel m_channel;
    LThread m_thread{"CAPACITY"};
};

} // namespace tolvane
