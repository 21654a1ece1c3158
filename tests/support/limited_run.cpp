/*
 * Forks a child for each check and turns its exit status into a bool. The two public functions
 * differ only in the address-space limit, which the child works out before it runs the check.
 */
#include "tests/support/limited_run.h"

#include "base/text.h"
#include "tests/support/files.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

// The limit is asked for in the child, after the fork.
bool PassesInChild(const std::function<rlim_t()>& addressSpace, const std::function<bool()>& check)
{
    constexpr unsigned kSeconds = kCanLimitAddressSpace ? 15 : 60; // a sanitizer makes the code several times slower
    const pid_t child = fork();
    if (child == 0) {
        if (kCanLimitAddressSpace) {
            const rlim_t bytes = addressSpace();
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        alarm(kSeconds);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    // A child ended by the alarm or another signal has not exited normally, so it counts as false,
    // as a failed fork does.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool PassesWithinLimits(const std::function<bool()>& check)
{
    return PassesInChild([] { return rlim_t{800} << 20; }, check);
}

bool PassesWithRoom(uint64_t roomBytes, const std::function<bool()>& check)
{
    return PassesInChild(
        [&] {
            const std::string status = ReadText("/proc/self/status");
            // VmSize is in kibibytes: 2048 there and a room of 1000 give 2048 * 1024 + 1000 =
            // 2098152 bytes.
            return rlim_t(ParseNumber(SkipPast(status, "\nVmSize:"))) * 1024 + roomBytes;
        },
        check);
}

} // namespace tolvane::test
