// The signals with which a terminal or a service manager asks a process to end: SIGINT, SIGTERM and SIGHUP. Catching
// them lets a job stop the recorder and delete its temporary files first.
#pragma once

#include "base/task_context.h"

#include <string>

namespace tolvane {

// From now on such a signal is only noted, except for a second Ctrl+C. One that is being ignored stays so.
//
// A process that has not ended 30 seconds after the first of them ends by it all the same: its main thread may be held
// where it cannot see the signal, such as in a drive command that the system does not let go of.
void CatchInterruptions();

// Any thread.
bool IsInterrupted();
const LSignalObject& GetInterruptionSignal();

// Notes the signal as if it had come: for what ends the process as it would, such as the loss of the display.
void NoteInterruption(int number);

// The signal that was noted; 0 when none was.
int GetInterruptionNumber();

// What a job that such a signal ended says of itself where a user's cancel would be named: "Ended by SIGTERM".
std::string DescribeInterruption(int number);

// Ends the process by the signal that was noted, if any, so that whoever started it learns how it ended.
void PassOnInterruption();

// For work that nobody can cancel but such a signal.
class LInterruptibleTaskContext final : public LTaskContext {
public:
    bool IsCancelled() override { return IsInterrupted(); }
};

} // namespace tolvane
