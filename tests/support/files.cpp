/*
 * Gives tests their scratch files, repeatable noise and two ways to make file operations fail: a
 * size limit that ends with its object, and a system call filter that lasts as long as the
 * process. Failed reads and writes are reported as test failures, and the caller still gets a path
 * or an empty buffer. TOLVANE_TEST_FOLDER must be set before TestPath is called.
 */
#include "tests/support/files.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <random>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

uint64_t ExchangeFileSizeLimit(uint64_t bytes)
{
    rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit moves. The hard one stays, so the destructor can raise the soft one
    // again.
    const uint64_t earlier = std::exchange(limit.rlim_cur, bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    return earlier;
}

} // namespace

std::string TestPath(std::string_view name)
{
    const std::string folder = std::getenv("TOLVANE_TEST_FOLDER");
    return name.empty() ? folder : PathCombine(folder, name);
}

std::string WriteTestFile(std::string_view name, std::string_view content)
{
    return WriteTestFile(name, AsBytes(content));
}

std::string WriteTestFile(std::string_view name, ByteSpan content)
{
    // An absolute name is used as it is, so a test can also write outside the scratch folder.
    std::string path = name.starts_with('/') ? std::string(name) : TestPath(name);
    CreateFolderRecursive(GetFolderPath(path));
    FileWriter file(path);
    file.Write(content);
    EXPECT_TRUE(file.Close()) << "cannot write " << path;
    return path;
}

LByteBuffer ReadBytes(const std::string& path)
{
    std::optional<LByteBuffer> bytes = ReadWholeFile(path);
    EXPECT_TRUE(bytes) << "cannot read " << path;
    return std::move(bytes).value_or(LByteBuffer());
}

std::string ReadText(const std::string& path)
{
    return std::string(AsText(ReadBytes(path)));
}

LStringList ListTree(const std::string& folder)
{
    LStringList paths;
    std::error_code ignored;
    // A folder that a running program empties can lose an entry between two steps, which ends the listing early.
    for (std::filesystem::recursive_directory_iterator entry(folder, ignored), end; entry != end;
         entry.increment(ignored))
        paths.push_back(entry->path().lexically_relative(folder).native() + (entry->is_directory(ignored) ? "/" : ""));
    // Directory order is unspecified; sorting lets tests compare whole listings.
    std::ranges::sort(paths);
    return paths;
}

LByteBuffer NoiseBytes(size_t count, uint32_t seed)
{
    std::mt19937_64 generator(seed);
    // The extra word covers a remainder: 10,000 bytes take 1251 words, or 10,008 bytes, and the
    // surplus is cut off.
    std::vector<uint64_t> words(count / sizeof(uint64_t) + 1);
    std::ranges::generate(words, std::ref(generator));
    const ByteSpan bytes = BytesOf<uint64_t>(words).first(count);
    return {bytes.begin(), bytes.end()};
}

std::string SourcePath(std::string_view name)
{
    return PathCombine(TOLVANE_SOURCE_DIR, name);
}

std::string BuildPath(std::string_view name)
{
    return PathCombine(GetBundlePath(), name);
}

FileSizeLimit::FileSizeLimit(uint64_t bytes) : m_earlierLimit(ExchangeFileSizeLimit(bytes)) {}

FileSizeLimit::~FileSizeLimit()
{
    ExchangeFileSizeLimit(m_earlierLimit);
}

void RefuseNamelessFiles()
{
    // Anything but openat jumps to the last line and is allowed. For openat the flags are loaded
    // and tested. JSET matches on any shared bit and O_TMPFILE contains O_DIRECTORY, so that bit
    // is masked out; otherwise opening a plain folder would be refused too.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program = {std::size(filter), filter};
    // An unprivileged process may install a filter only after giving up new privileges. Exiting at
    // once keeps a test from passing without the filter in place.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(2);
}

} // namespace tolvane::test
