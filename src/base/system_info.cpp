#include "base/system_info.h"

#include "base/file.h"
#include "base/format.h"
#include "base/text.h"

#include <cstdlib>
#include <random>
#include <sched.h>
#include <sys/resource.h>

namespace tolvane {
namespace {

// From a file with lines of the form "Name:   value".
std::string ProcValue(const std::string& path, std::string_view name)
{
    const std::string text = ReadTextFileUtf8(path).value_or("");
    for (const std::string_view line : SplitLines(text)) {
        if (Trim(line.substr(0, line.find(':'))) == name)
            return std::string(Trim(SkipPast(line, ":")));
    }
    return {};
}

uint64_t ProcBytes(const std::string& path, std::string_view name)
{
    return uint64_t(ParseNumber(ProcValue(path, name))) * 1024;
}

} // namespace

uint64_t GetUsableMemory()
{
    const uint64_t available = ProcBytes("/proc/meminfo", "MemAvailable");
    rlimit limit = {};
    if (getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return available;
    const uint64_t resident = std::min<uint64_t>(ProcBytes("/proc/self/status", "VmRSS"), limit.rlim_cur);
    return std::min<uint64_t>(available, limit.rlim_cur - resident);
}

uint64_t GetFreeMemoryBytes()
{
    return ProcBytes("/proc/meminfo", "MemFree");
}

uint64_t GetPhysicalMemory()
{
    return ProcBytes("/proc/meminfo", "MemTotal");
}

bool CanAllocate(uint64_t bytes)
{
    constexpr uint64_t kAlwaysGranted = 1'000'000;
    return bytes <= kAlwaysGranted || bytes <= GetUsableMemory() / 2;
}

int GetProcessorCount()
{
    cpu_set_t processors;
    return sched_getaffinity(0, sizeof processors, &processors) == 0 ? CPU_COUNT(&processors) : 1;
}

std::string GetCpuBrandString()
{
    return ProcValue("/proc/cpuinfo", "model name");
}

std::string GetSystemVersion()
{
    const std::string release = ReadTextFileUtf8("/proc/sys/kernel/osrelease").value_or("");
    std::vector<std::string_view> numbers = Split(release, '.');
    numbers.resize(3);
    return FormatString("%u.%u.%u", ParseInt(numbers[0]), ParseInt(numbers[1]), ParseInt(numbers[2]));
}

std::string GetLanguageCode()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        const std::string_view locale = value;
        const std::string_view language = locale.substr(0, locale.find_first_not_of("abcdefghijklmnopqrstuvwxyz"));
        return std::string(language.size() == 2 ? language : "en");
    }
    return "en";
}

int RandomInt()
{
    thread_local std::mt19937 generator{std::random_device()()};
    return int(generator() >> 1);
}

bool RandomBit()
{
    return RandomInt() % 2 != 0;
}

} // namespace tolvane
