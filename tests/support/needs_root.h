// Tests that mount a disk, start a kernel or hide folders need root. Without it they skip themselves, except in a run
// that must check everything (.ci/run sets TOLVANE_EVERY_TEST_RUNS): there a skipped test would check nothing, so it
// fails and says what it needed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#define TOLVANE_NEEDS_ROOT(why)                                                                                        \
    do {                                                                                                               \
        if (geteuid() == 0)                                                                                            \
            break;                                                                                                     \
        if (std::getenv("TOLVANE_EVERY_TEST_RUNS"))                                                                    \
            FAIL() << why << " needs root, and this run must check everything";                                        \
        GTEST_SKIP() << why << " needs root";                                                                          \
    } while (false)
