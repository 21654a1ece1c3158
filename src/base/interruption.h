// The signals with which a terminal or a service manager asks a process to end: SIGINT, SIGTERM and SIGHUP. Catching
// them lets a job stop the recorder and delete its temporary files first.
#pragma once

#include "base/signal_object.h"

namespace tolvane {

// From now on such a signal is only noted, except for a second Ctrl+C. One that is being ignored stays so.
void CatchInterruptions();

// Any thread.
bool IsInterrupted();
const LSignalObject& GetInterruptionSignal();

// Ends the process by the signal that was noted, if any, so that whoever started it learns how it ended.
void PassOnInterruption();

} // namespace tolvane
