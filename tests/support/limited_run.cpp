#include "tests/support/limited_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {

bool PassesWithinLimits(const std::function<bool()>& check)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    constexpr unsigned kSeconds = 15;
#else
    constexpr unsigned kSeconds = 60; // the checks of a sanitizer make the code several times slower
#endif
    const pid_t child = fork();
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        constexpr rlim_t kAddressSpace = rlim_t{800} << 20;
        const rlimit limit{kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &limit);
#endif
        alarm(kSeconds);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tolvane::test
