// Checks that must end in a bounded time and memory, run where a hang or a runaway allocation cannot hold the test.
#pragma once

#include <cstdint>
#include <functional>

namespace tolvane::test {

// Runs the check in a child process of 800 MB of address space, which is ended after 15 seconds: many times what the
// checks that use it take. True when the check ended and was true. (Under a sanitizer, which reserves terabytes of
// shadow up front, there is no limit of memory, and the child has a minute.)
bool PassesWithinLimits(const std::function<bool()>& check);

// Whether a child process can be held to an address space, which a sanitizer's shadow memory leaves no room for.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kCanLimitAddressSpace = false;
#else
inline constexpr bool kCanLimitAddressSpace = true;
#endif

// The same in a child that has `roomBytes` of address space beyond what it has mapped already, so that a picture of a
// few megabytes is more than it can hold.
bool PassesWithRoom(uint64_t roomBytes, const std::function<bool()>& check);

} // namespace tolvane::test
