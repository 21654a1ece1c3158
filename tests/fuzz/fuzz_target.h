// One target for each parser of ours. tools/fuzz runs them under libFuzzer, and replay_test.cpp runs them on their
// seeds and on every input that has ever broken one (findings/<target>/). A target checks nothing itself: it must come
// back, and the sanitizers must stay quiet.
#pragma once

#include "base/bytes.h"

#include <functional>
#include <map>
#include <string>

namespace tolvane::fuzz {

using Target = std::function<void(ByteSpan input)>;
using Targets = std::map<std::string, Target>;

Targets AudioTargets();
Targets DiscTargets();
Targets DocumentTargets();
Targets ImageTargets();
Targets VideoTargets();

inline Targets AllTargets()
{
    Targets all;
    for (Targets group : {AudioTargets(), DiscTargets(), DocumentTargets(), ImageTargets(), VideoTargets()})
        all.merge(group);
    return all;
}

// For a parser that reads a file, whose extension may matter to it.
Target FileTarget(const std::string& extension, std::function<void(const std::string& path)> read);

} // namespace tolvane::fuzz
