/*
 * Prepares the process at its start, answers questions about limits and other processes, and runs
 * child programs. ChildProcess::Start has a Spawner collect the child's stream setup and hand back
 * our pipe ends, then spawn. The ChildProcess owns the child from then on: destroying or
 * overwriting it kills and reaps the child, unless Detach has passed the reaping to a thread. Reap
 * alone records how a child ended, and the other methods learn it from there.
 */
#include "base/process.h"

#include "base/clock.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/path.h"
#include "base/scope_exit.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tolvane {
namespace {

using Stream = ChildProcess::Stream;

constexpr rlim_t kOpenFileLimit = 8192;
// Blocks larger than this are mapped for themselves, and unmapped when they are freed.
constexpr int kLargestHeapBlock = 256 * 1024;
// The Linux kernel cuts a process's command name to this length, so longer names that agree in
// their first 15 bytes cannot be told apart.
constexpr size_t kMaxCommandNameBytes = 15;
// As shells report it: a child ended by SIGKILL, signal 9, has the exit code 137.
constexpr int kSignalExitBase = 128;

LStringList EnvironmentWith(const LStringMap& changes)
{
    LStringList entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        if (!changes.contains(text.substr(0, text.find('='))))
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : changes) {
        // An empty value removes the variable: its old entry was skipped above, and no new one is
        // added.
        if (!value.empty())
            entries.push_back(name + '=' + value);
    }
    return entries;
}

std::vector<char*> NullTerminated(const LStringList& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// How a child is to be set up.
class Spawner {
public:
    Spawner() { posix_spawn_file_actions_init(&m_actions); }
    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;
    ~Spawner() { posix_spawn_file_actions_destroy(&m_actions); }

    // Returns our end when the stream is a pipe.
    Descriptor Connect(int childDescriptor, Stream stream)
    {
        if (stream == Stream::Null)
            posix_spawn_file_actions_addopen(&m_actions, childDescriptor, "/dev/null", O_RDWR, 0);
        // A stream that is neither Null nor Pipe gets no action, so the child shares ours.
        if (stream != Stream::Pipe)
            return {};

        std::array ends = {-1, -1};
        // One failure sticks, whatever later pipes do, and makes Spawn refuse. O_CLOEXEC keeps
        // both ends out of the programs we start; the copy that dup2 makes in the child does not
        // carry the flag.
        m_ok = pipe2(ends.data(), O_CLOEXEC) == 0 && m_ok;
        // pipe2 puts the read end first. A child reads its input, so it gets that one; for output
        // and errors it gets the write end.
        const auto [childEnd, ourEnd] = childDescriptor == STDIN_FILENO ? ends : std::array{ends[1], ends[0]};
        posix_spawn_file_actions_adddup2(&m_actions, m_childEnds.emplace_back(childEnd).Get(), childDescriptor);
        return Descriptor(ourEnd);
    }

    std::optional<pid_t> Spawn(const LStringList& arguments, const ChildProcess::Options& options)
    {
        if (!m_ok || arguments.empty())
            return std::nullopt;
        if (!options.folder.empty())
            posix_spawn_file_actions_addchdir_np(&m_actions, options.folder.c_str());

        // The child must not inherit our ignoring of SIGPIPE, nor signals that this thread has blocked.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        const ScopeExit destroyAttributes([&] { posix_spawnattr_destroy(&attributes); });
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        // Added only now, after the empty set has become the child's signal mask: any earlier, and
        // SIGPIPE would be blocked in the child.
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        pid_t id = -1;
        // The environment's strings are temporaries that live until this call has returned; the
        // pointers into them are good no longer than that.
        const int error =
            posix_spawnp(&id, arguments[0].c_str(), &m_actions, &attributes, NullTerminated(arguments).data(),
                         NullTerminated(EnvironmentWith(options.environment)).data());
        // posix_spawnp returns its error and need not set errno.
        errno = error;
        return error == 0 ? std::optional(id) : std::nullopt;
    }

private:
    posix_spawn_file_actions_t m_actions;
    std::vector<Descriptor> m_childEnds;
    bool m_ok = true;
};

} // namespace

LStringList InitProcess(int argumentCount, const char* const* arguments)
{
    std::setlocale(LC_ALL, "");
    // Must follow LC_ALL, which would overwrite it. Numbers keep their decimal point even where
    // the user's locale writes a comma.
    std::setlocale(LC_NUMERIC, "C");
    // With these two ignored, a write to a closed pipe or past the file size limit fails with an
    // errno value instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // A job of video takes hundreds of megabytes on its threads. Left to itself, the allocator raises these limits as
    // large blocks come and go, and then keeps the free memory at the end of each thread's heap for good, which not
    // even ReturnFreeMemory can hand back: fixed limits leave an instance at rest near what it took before its jobs.
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 4 * kLargestHeapBlock);

    if (rlimit files = {}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kOpenFileLimit) {
        // Raised as far as the hard limit lets us: with a soft limit of 1024 and a hard one of
        // 4096, to 4096.
        files.rlim_cur = std::min(kOpenFileLimit, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    return {arguments + std::min(argumentCount, 1), arguments + argumentCount};
}

void ReturnFreeMemory()
{
    malloc_trim(0);
}

std::optional<uint64_t> GetResourceLimit(int resource)
{
    rlimit limit = {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return limit.rlim_cur;
}

int GetOpenFileLimit()
{
    const std::optional<uint64_t> files = GetResourceLimit(RLIMIT_NOFILE);
    if (!files || *files > uint64_t(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(*files);
}

std::optional<int> FindFileLimitReached(int processId)
{
    rlimit files = {};
    if (processId <= 0 || prlimit(processId, RLIMIT_NOFILE, nullptr, &files) != 0 ||
        files.rlim_cur > rlim_t(std::numeric_limits<int>::max()))
        return std::nullopt;
    const auto limit = int(files.rlim_cur);
    const LDirectoryIterator descriptors(FormatString("/proc/%d/fd", processId));
    if (!descriptors.Ok())
        return std::nullopt;
    // The kernel hands out the lowest free number, and none at or above the limit.
    const auto taken = std::ranges::count_if(
        descriptors, [&](const std::string& name) { return IsDigit(name[0]) && ParseInt(name) < limit; });
    // With a limit of 1024 this holds when 0 to 1023 are all open. Numbers above a limit that was
    // lowered later are not counted, since they take no place below it. An empty result means
    // either room left or that nothing could be learned.
    return taken >= limit ? std::optional(limit) : std::nullopt;
}

std::string FindProgramOnPath(std::string_view name)
{
    const char* folders = std::getenv("PATH");
    if (!folders || !IsPlainFileName(name))
        return {};
    for (const std::string_view folder : Split(folders, ':')) {
        std::string path = PathCombine(folder, name);
        // Relative and empty entries of PATH are passed over, so the current folder is not
        // searched through them. A folder can pass the X_OK test too, hence the test for a regular
        // file.
        if (folder.starts_with('/') && IsRegularFile(path) && access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

bool IsProcessRunning(std::string_view name)
{
    return std::ranges::any_of(LDirectoryIterator("/proc"), [&](const std::string& entry) {
        const std::string path = "/proc/" + entry + "/comm";
        struct stat status = {};
        // Leaves out ourselves, so that a program can look for another instance under its own
        // name. A process that ends during the scan fails stat or reads as empty, and the scan
        // goes on.
        return IsDigit(entry[0]) && ParseInt(entry) != getpid() && stat(path.c_str(), &status) == 0 &&
               status.st_uid == getuid() &&
               Trim(ReadTextFileUtf8(path).value_or("")) == name.substr(0, kMaxCommandNameBytes);
    });
}

std::optional<ChildProcess> ChildProcess::Start(const LStringList& arguments, const Options& options)
{
    // Holds the child's pipe ends only until Start returns: while a write end stayed open here, a
    // reader of the child's output would never see its end.
    Spawner spawner;
    ChildProcess child;
    child.m_input = spawner.Connect(STDIN_FILENO, options.input);
    child.m_output = spawner.Connect(STDOUT_FILENO, options.output);
    child.m_errors = spawner.Connect(STDERR_FILENO, options.errors);

    const std::optional<pid_t> id = spawner.Spawn(arguments, options);
    if (!id)
        return std::nullopt;
    child.m_id = *id;
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
{
    *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    Kill();
    // The moved-from object forgets the child, or its destructor would kill it.
    m_id = std::exchange(other.m_id, -1);
    m_exitCode = other.m_exitCode;
    m_input = std::move(other.m_input);
    m_output = std::move(other.m_output);
    m_errors = std::move(other.m_errors);
    return *this;
}

ChildProcess::~ChildProcess()
{
    Kill();
}

bool ChildProcess::IsRunning()
{
    Reap(WNOHANG);
    return m_id > 0 && !m_exitCode;
}

WaitResult ChildProcess::Wait(LTaskContext& task, int timeoutMs)
{
    // A kernel without process descriptors is asked from time to time instead.
    constexpr int kRecheckMs = 20;
    const Deadline deadline(timeoutMs);
    // Becomes readable when the child ends. The id cannot pass to another process in the meantime,
    // because a child keeps it until it is reaped.
    const Descriptor ended(IsRunning() ? int(syscall(SYS_pidfd_open, m_id, 0)) : -1);
    while (IsRunning()) {
        // Reached only while the child runs, so one that ended in time to be seen is Ready even
        // past the deadline. After a timeout or a stop it runs on.
        if (deadline.HasPassed())
            return WaitResult::TimedOut;
        const int waitMs = ended ? deadline.RemainingMs() : deadline.RemainingMs(kRecheckMs);
        if (task.WaitForDescriptor(ended.Get(), POLLIN, waitMs) == WaitResult::Stopped)
            return WaitResult::Stopped;
    }
    return WaitResult::Ready;
}

void ChildProcess::SendSignal(int signal)
{
    // Asking first keeps the signal from an id that was already reaped, which the kernel may have
    // given to another process.
    if (IsRunning())
        kill(m_id, signal);
}

void ChildProcess::Kill()
{
    SendSignal(SIGKILL);
    // Blocks until the child is gone, so that no zombie stays behind.
    Reap(0);
}

void ChildProcess::Detach()
{
    // Setting the id to -1 keeps our destructor from killing the child; the thread only waits, to
    // reap it.
    if (IsRunning())
        std::thread([id = std::exchange(m_id, -1)] { TEMP_FAILURE_RETRY(waitpid(id, nullptr, 0)); }).detach();
}

void ChildProcess::Reap(int flags)
{
    if (m_id <= 0 || m_exitCode)
        return;
    int status = 0;
    const auto reaped = TEMP_FAILURE_RETRY(waitpid(m_id, &status, flags));
    // A failed wait also sets a code, since IsRunning would otherwise stay true and Wait would go
    // on looping. A result of 0 comes from WNOHANG while the child still runs, and records
    // nothing.
    if (reaped < 0)
        m_exitCode = -1;
    else if (reaped > 0)
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
}

bool RunSystemCommand(const LStringList& arguments)
{
    LSilentTaskContext task;
    auto child = ChildProcess::Start(arguments, {});
    return child && child->Wait(task) == WaitResult::Ready && child->ExitCode() == 0;
}

bool LaunchProgramNoWait(const LStringList& arguments)
{
    auto child = ChildProcess::Start(arguments, {});
    // Without this the child would be killed as `child` goes out of scope.
    if (child)
        child->Detach();
    return child.has_value();
}

} // namespace tolvane
