// Whether the sound server of the test is playing something.
#pragma once

#include "tests/support/tools.h"

namespace tolvane::test {

inline bool IsSoundPlaying()
{
    return !TryTool({"pactl", "list", "sink-inputs", "short"}).output.empty();
}

} // namespace tolvane::test
