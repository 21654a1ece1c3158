// The signals with which a terminal or a service manager asks a process to end: SIGINT, SIGTERM and SIGHUP. Catching
// them lets a job stop the recorder and delete its temporary files first.
#pragma once

#include "base/task_context.h"

namespace tolvane {

// From now on such a signal is only noted, except for a second Ctrl+C. One that is being ignored stays so.
//
// A process that has not ended 30 seconds after the first of them ends by it all the same: its main thread may be held
// where it cannot see the signal, such as in a drive command that the system does not let go of.
void CatchInterruptions();

// Any thread.
bool IsInterrupted();
const LSignalObject& GetInterruptionSignal();

// Ends the process by the signal that was noted, if any, so that whoever started it learns how it ended.
void PassOnInterruption();

// For work that nobody can cancel but such a signal.
class LInterruptibleTaskContext final : public LTaskContext {
public:
    bool IsCancelled() override { return IsInterrupted(); }
};

} // namespace tolvane
