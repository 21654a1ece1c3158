// Files for tests. Each test runs with a HOME, XDG folders and settings of its own, all inside one scratch folder
// that is deleted when the test ends.
#pragma once

#include "base/bytes.h"
#include "base/text.h"

namespace tolvane::test {

// A path in this test's scratch folder; nothing is created.
std::string TestPath(std::string_view name = {});

// Writes a file there, with the folders that lead to it, and returns its path.
std::string WriteTestFile(std::string_view name, std::string_view content);
std::string WriteTestFile(std::string_view name, ByteSpan content);

// These fail the test when the file cannot be read.
LByteBuffer ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// The relative paths of everything below a folder, sorted; those of folders end with "/".
LStringList ListTree(const std::string& folder);

// The same bytes for the same seed.
LByteBuffer NoiseBytes(size_t count, uint32_t seed = 1);

// A path in the source tree, such as "tools/with-recorder", and one in the build tree, such as "bin/tolvane".
std::string SourcePath(std::string_view name);
std::string BuildPath(std::string_view name);

// From here on the process sees what a file system without O_TMPFILE answers. It cannot be undone, so it is for a
// forked child.
void RefuseNamelessFiles();

// While it lives, no file can grow past the limit: writes fail as they do on a full disk (with EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

private:
    uint64_t m_earlierLimit;
};

} // namespace tolvane::test
