// Checks that must end in a bounded time and memory, run where a hang or a runaway allocation cannot hold the test.
#pragma once

#include <functional>

namespace tolvane::test {

// Runs the check in a child process of 800 MB of address space, which is ended after 15 seconds: many times what the
// checks that use it take. True when the check ended and was true. (Under a sanitizer, which reserves terabytes of
// shadow up front, there is no limit of memory, and the child has a minute.)
bool PassesWithinLimits(const std::function<bool()>& check);

} // namespace tolvane::test
