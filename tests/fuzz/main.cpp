// libFuzzer's way in. The variable FUZZ_TARGET names the target.
#include "tests/fuzz/fuzz_target.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const tolvane::fuzz::Target target = tolvane::fuzz::AllTargets().at(std::getenv("FUZZ_TARGET"));
    target({data, size});
    return 0;
}

// Fontconfig keeps a few hundred bytes of its configuration. LeakSanitizer asks for this list by name.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
