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
// The signal's number; 0 before one came.
int GetInterruptionNumber();
// "SIGTERM".
std::string NameSignal(int number);
// Set by such a signal, and while a handed-over line is interrupted.
const LSignalObject& GetInterruptionSignal();

// Notes the signal as if it had come: for what ends the process as it would, such as the loss of the display.
void NoteInterruption(int number);

// What a job that such a signal ended says of itself where a user's cancel would be named: "Ended by SIGTERM".
std::string DescribeInterruption(int number);

// A command line that another launch handed over, when that launch is interrupted: its job ends as if this process
// were, but the process goes on. Any thread.
void InterruptHandedLine(int number);
void EndHandedLineInterruption();
// The signal by which the job under way is to end: this process's, or that of the launch whose line it runs.
int GetJobInterruption();
inline bool IsJobInterrupted()
{
    return GetJobInterruption() != 0;
}

// Ends the process by the signal that was noted, if any, so that whoever started it learns how it ended.
void PassOnInterruption();

// For work that nobody can cancel but such a signal.
class LInterruptibleTaskContext final : public LTaskContext {
public:
    bool IsCancelled() override { return IsJobInterrupted(); }
};

} // namespace tolvane
