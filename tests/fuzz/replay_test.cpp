/*
 * Replays stored inputs as ordinary tests, one for each target, with seeds made afresh by a
 * script.
 */
#include "base/file_system.h"
#include "base/path.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

class Fuzzing : public testing::TestWithParam<fuzz::Targets::value_type> {};

TEST_P(Fuzzing, SeedsAndFindingsDoNoHarm)
{
    const auto& [name, target] = GetParam();
    RunTool({SourcePath("tests/fuzz/make-seeds"), name, TestPath("seeds")});
    // Without seeds the loop could pass having run nothing.
    ASSERT_FALSE(ListTree(TestPath("seeds")).empty());

    for (const std::string& folder : {TestPath("seeds"), SourcePath("tests/fuzz/findings/" + name)}) {
        for (const std::string& file : LDirectoryIterator(folder)) {
            const LByteBuffer input = ReadBytes(PathCombine(folder, file));
            target(input);
            // The first half stands for a file cut short: 5 bytes leave 2.
            target(ByteSpan(input).first(input.size() / 2));
        }
    }
}

// GoogleTest allows no hyphens in test names, so cd-text becomes cd_text.
INSTANTIATE_TEST_SUITE_P(, Fuzzing, testing::ValuesIn(fuzz::AllTargets()),
                         [](const auto& test) { return ReplaceAll(test.param.first, "-", "_"); });

} // namespace
} // namespace tolvane::test
