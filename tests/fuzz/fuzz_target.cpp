/*
 * Turns a function that takes a path into a target that takes bytes, by way of a file.
 */
#include "tests/fuzz/fuzz_target.h"

#include "base/file.h"
#include "base/folders.h"
#include "base/path.h"

#include <cstdlib>

namespace tolvane::fuzz {

Target FileTarget(const std::string& extension, std::function<void(const std::string&)> read)
{
    return [extension, read = std::move(read)](ByteSpan input) {
        FileWriter file(PathCombine(GetHomeFolder(), "input", extension));
        file.Write(input);
        // Closed before read opens it, and a failed write aborts.
        if (!file.Close())
            std::abort();
        read(file.Path());
    };
}

} // namespace tolvane::fuzz
