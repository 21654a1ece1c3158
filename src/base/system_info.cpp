#include "base/system_info.h"

#include "base/file.h"
#include "base/format.h"
#include "base/memory_shortage.h"
#include "base/process.h"
#include "base/text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <sched.h>
#include <sys/resource.h>

namespace tolvane {
namespace {

// From text with lines of the form "Name:   value".
std::string_view FindValue(std::string_view text, std::string_view name)
{
    for (const std::string_view line : SplitLines(text)) {
        if (Trim(line.substr(0, line.find(':'))) == name)
            return Trim(SkipPast(line, ":"));
    }
    return {};
}

std::string ProcValue(const std::string& path, std::string_view name)
{
    return std::string(FindValue(ReadTextFileUtf8(path).value_or(""), name));
}

uint64_t KilobytesIn(std::string_view text, std::string_view name)
{
    return uint64_t(ParseNumber(FindValue(text, name))) * 1024;
}

uint64_t ProcBytes(const std::string& path, std::string_view name)
{
    return KilobytesIn(ReadTextFileUtf8(path).value_or(""), name);
}

// What a limit leaves once `used` is taken from it; all ones for no limit.
uint64_t RoomUnder(uint64_t limit, uint64_t used)
{
    return limit == UINT64_MAX ? UINT64_MAX : limit - std::min(limit, used);
}

// A group's own figures, from one of its folders; none where the folder sets no limit.
std::optional<uint64_t> GetGroupRoom(const std::string& folder, bool unified)
{
    const std::string limitText =
        ReadTextFileUtf8(folder + (unified ? "/memory.max" : "/memory.limit_in_bytes")).value_or("");
    const std::string_view trimmed = Trim(limitText);
    if (trimmed.empty() || !IsDigit(trimmed.front()))
        return std::nullopt; // "max", or no such group here
    // Version 1 writes no limit as a number near the top of the range.
    constexpr auto kNoLimit = uint64_t(1) << 62;
    const auto limit = uint64_t(ParseNumber(limitText));
    if (limit >= kNoLimit)
        return std::nullopt;
    const std::string usage =
        ReadTextFileUtf8(folder + (unified ? "/memory.current" : "/memory.usage_in_bytes")).value_or("");

    // The usage counts the page cache of files, which the kernel gives back when it must.
    uint64_t reclaimable = 0;
    const std::string stat = ReadTextFileUtf8(folder + "/memory.stat").value_or("");
    for (const std::string_view line : SplitLines(stat)) {
        const std::string_view name = line.substr(0, line.find(' '));
        if (name == (unified ? "active_file" : "total_active_file") ||
            name == (unified ? "inactive_file" : "total_inactive_file"))
            reclaimable += uint64_t(ParseNumber(SkipPast(line, " ")));
    }
    const auto used = uint64_t(ParseNumber(usage));
    return RoomUnder(limit, used - std::min(used, reclaimable));
}

} // namespace

uint64_t GetControlGroupRoom(std::string_view memberships, const std::string& mountFolder)
{
    uint64_t room = UINT64_MAX;
    // "number:controllers:path", where version 2 names no controllers and version 1 has its own folder for memory.
    for (const std::string_view line : SplitLines(memberships)) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const bool unified = controllers.empty();
        if (!unified && std::ranges::count(Split(controllers, ','), std::string_view("memory")) == 0)
            continue;
        const std::vector<std::string> mounts =
            unified ? std::vector{mountFolder, mountFolder + "/unified"} : std::vector{mountFolder + "/memory"};

        // A group is held to the limits of all those above it too.
        for (std::string path(line.substr(second + 1)); path.starts_with('/'); path.resize(path.rfind('/'))) {
            for (const std::string& mount : mounts)
                room = std::min(room, GetGroupRoom(mount + path, unified).value_or(UINT64_MAX));
        }
    }
    return room;
}

uint64_t GetUsableMemory()
{
    uint64_t room = ProcBytes("/proc/meminfo", "MemAvailable");
    const std::optional<uint64_t> data = GetResourceLimit(RLIMIT_DATA), address = GetResourceLimit(RLIMIT_AS);
    if (data || address) {
        const std::string status = ReadTextFileUtf8("/proc/self/status").value_or("");
        room = std::min(room, data ? RoomUnder(*data, KilobytesIn(status, "VmRSS")) : UINT64_MAX);
        room = std::min(room, address ? RoomUnder(*address, KilobytesIn(status, "VmSize")) : UINT64_MAX);
    }
    // Read once: a process is seldom moved to another group.
    static const std::string memberships = ReadTextFileUtf8("/proc/self/cgroup").value_or("");
    return std::min(room, GetControlGroupRoom(memberships, "/sys/fs/cgroup"));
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
    if (bytes <= kAlwaysGranted || bytes <= GetUsableMemory() / 2)
        return true;
    CountRefusedAllocation(bytes);
    return false;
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
