// This process, and starting others. Programs always get a list of arguments: no shell is involved.
#pragma once

#include "base/task_context.h"
#include "base/text.h"

#include <cstdint>
#include <optional>

namespace tolvane {

// Call it first. Takes the user's locale, but not for numbers; lets writes to a closed pipe fail instead of killing
// the process; raises the limit of open files; keeps the allocator from holding on to large freed blocks. Returns the
// arguments after the program's name.
LStringList InitProcess(int argumentCount, const char* const* arguments);

// Hands the allocator's free memory back to the system, as a long-lived process does when a job has ended.
void ReturnFreeMemory();

// The current (soft) value of one of the process's resource limits, such as RLIMIT_DATA; none when there is no
// limit, or it cannot be read.
std::optional<uint64_t> GetResourceLimit(int resource);

// How many descriptors the process may have open at once, once InitProcess has raised it as far as it may.
int GetOpenFileLimit();

// The open-file limit of another process of this user, when every descriptor below it is taken, so that the process
// can open nothing more, not even a connection; empty when it can, or when that cannot be seen.
std::optional<int> FindFileLimitReached(int processId);

// The path of a program on PATH; empty when there is none.
std::string FindProgramOnPath(std::string_view name);

// Whether this user runs another process of that command name.
bool IsProcessRunning(std::string_view name);

// Another program while it runs. If it still does when the object goes, it is killed; it is always reaped.
class ChildProcess {
public:
    enum class Stream { Null, Pipe, Inherit };

    struct Options {
        Stream input = Stream::Null;
        Stream output = Stream::Null;
        Stream errors = Stream::Null;
        std::string folder;     // the current one when empty
        LStringMap environment; // added to ours; an empty value removes the variable
    };

    // The first argument is the program: a path, or a name to find on PATH. Empty when it cannot be started.
    static std::optional<ChildProcess> Start(const LStringList& arguments, const Options& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    // Our ends of the pipes. They block.
    Descriptor& Input() { return m_input; }
    Descriptor& Output() { return m_output; }
    Descriptor& Errors() { return m_errors; }

    int Id() const { return m_id; }
    bool IsRunning();
    WaitResult Wait(LTaskContext& task, int timeoutMs = kWaitForever);

    // Once it has ended: its exit status, or 128 plus the number of the signal that ended it.
    std::optional<int> ExitCode() const { return m_exitCode; }

    void SendSignal(int signal);

    // Returns when it is gone.
    void Kill();

    // Lets it run on by itself.
    void Detach();

private:
    ChildProcess() = default;
    void Reap(int flags);

    int m_id = -1;
    std::optional<int> m_exitCode;
    Descriptor m_input;
    Descriptor m_output;
    Descriptor m_errors;
};

// True when it ended with status 0.
bool RunSystemCommand(const LStringList& arguments);

// True when it started.
bool LaunchProgramNoWait(const LStringList& arguments);

} // namespace tolvane
