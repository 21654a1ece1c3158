#include "authoring/model/chapter_list.h"
#include "tests/fuzz/fuzz_target.h"

namespace tolvane::fuzz {

Targets DocumentTargets()
{
    return {
        {"chapters",
         FileTarget(".txt", [](const std::string& path) { std::ignore = LChapterList().ImportFile(path, 7'200'000); })},
    };
}

} // namespace tolvane::fuzz
