#include "services/crash/crash_handler.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/product.h"
#include "base/signal_stack.h"
#include "base/system_info.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMostFrames = 128;

// Prepared beforehand, and never freed: a signal handler may not allocate, and may run while the process exits.
struct CrashPlan {
    std::string path;
    std::string heading;
    std::string reporter; // empty for none
    LStringList homes;    // the home folder as it is set and as it really is, each with a "/" at its end
    SignalStack mainThreadStack;
};

std::atomic<const CrashPlan*> g_plan;
std::atomic_flag g_crashing;

std::string VersionLine()
{
    return FormatString("\nVersion: %s\n", kProductVersion);
}

void Put(int log, std::string_view text)
{
    WriteAll(log, AsBytes(text));
}

void PutNumber(int log, std::string_view label, uint64_t value, int radix = 10)
{
    char digits[24];
    Put(log, label);
    Put(log, {digits, std::to_chars(digits, std::end(digits), value, radix).ptr});
}

// The log is sent to the maker, so a path in the home folder, which names the user, is written "~/...". This is the
// length of the part to leave out, 0 for a path elsewhere.
size_t GetHomeLength(const LStringList& homes, std::string_view path)
{
    const auto home = std::ranges::find_if(homes, [&](const std::string& folder) { return path.starts_with(folder); });
    return home == homes.end() ? 0 : home->size();
}

void PutPath(int log, const LStringList& homes, std::string_view path)
{
    if (const size_t home = GetHomeLength(homes, path)) {
        Put(log, "~/");
        path.remove_prefix(home);
    }
    Put(log, path);
}

std::string WithoutHome(const LStringList& homes, std::string_view path)
{
    const size_t home = GetHomeLength(homes, path);
    return home ? "~/" + std::string(path.substr(home)) : std::string(path);
}

// As backtrace_symbols_fd() writes them, "file(symbol+0xoffset) [0xaddress]", but with the file's path as above.
void PutFrames(int log, const LStringList& homes)
{
    void* frames[kMostFrames];
    const int count = backtrace(frames, kMostFrames);
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(frames[i]);
        Dl_info info = {};
        link_map* object = nullptr;
        if (dladdr1(frames[i], &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) && info.dli_fname) {
            PutPath(log, homes, info.dli_fname);
            Put(log, "(");
            if (info.dli_sname) {
                Put(log, info.dli_sname);
                PutNumber(log, "+0x", address - reinterpret_cast<uintptr_t>(info.dli_saddr), 16);
            } else {
                PutNumber(log, "+0x", address - (object ? object->l_addr : 0), 16);
            }
            Put(log, ")");
        }
        PutNumber(log, " [0x", address, 16);
        Put(log, "]\n");
    }
}

void WriteLog(const CrashPlan& plan, const siginfo_t& info)
{
    const Descriptor file(open(plan.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file)
        return;
    const int log = file.Get();
    char thread[17] = {};
    prctl(PR_GET_NAME, thread);

    Put(log, plan.heading);
    PutNumber(log, "Time: ", time(nullptr));
    PutNumber(log, "\nSignal: ", info.si_signo);
    if (info.si_code > 0) // raised by the kernel, not sent by a process
        PutNumber(log, "\nAddress: 0x", reinterpret_cast<uintptr_t>(info.si_addr), 16);
    Put(log, "\nThread: ");
    Put(log, thread);
    Put(log, "\n\nBacktrace:\n");
    PutFrames(log, plan.homes);
}

void StartReporter(const std::string& program)
{
    // Unlike fork(), this runs no handlers, which might wait for a lock that the crashed code holds.
    if (_Fork() != 0)
        return;
    setsid();
    execl(program.c_str(), program.c_str(), kCrashHandlerSwitch.data(), nullptr);
    _exit(EXIT_FAILURE);
}

void OnFatalSignal(int number, siginfo_t* info, void*)
{
    if (!g_crashing.test_and_set()) {
        const CrashPlan& plan = *g_plan;
        WriteLog(plan, *info);
        if (!plan.reporter.empty())
            StartReporter(plan.reporter);
    }
    raise(number);
}

} // namespace

std::string GetCrashLogFolder()
{
    return PathCombine(PathCombine(GetStateFolder(), kProductId), "crashes");
}

void InstallCrashHandler(bool startReporter)
{
    CreateFolderRecursive(GetCrashLogFolder(), FolderAccess::Private);
    const LDateTime now = GetCurrentTime();
    LStringList homes;
    for (std::string home : {GetHomeFolder(), GetRealPath(GetHomeFolder())}) {
        if (!home.ends_with('/'))
            home += '/';
        if (home != "/" && std::ranges::count(homes, home) == 0)
            homes.push_back(std::move(home));
    }
    g_plan = new CrashPlan{
        .path = FormatString("%s/%s-%s-%s-%d.crash", GetCrashLogFolder(), kProductName, FormatDateYmd(now),
                             FormatTimeDashed(now), getpid()),
        .heading =
            FormatString("Process: %s\nPath: %s\nIdentifier: %s%sSystem: Linux %s\n", kProductName,
                         WithoutHome(homes, GetExecutablePath()), kApplicationId, VersionLine(), GetSystemVersion()),
        .reporter = startReporter ? GetExecutablePath() : "",
        .homes = std::move(homes),
    };

    // The first call loads the unwinder.
    void* frame = nullptr;
    backtrace(&frame, 1);

    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (const int number : kFatalSignals)
        sigaction(number, &action, nullptr);
}

std::optional<CrashLog> FindNewestCrashLog()
{
    std::optional<CrashLog> newest;
    for (const std::string& name : LDirectoryIterator(GetCrashLogFolder(), "*.crash")) {
        const std::string path = PathCombine(GetCrashLogFolder(), name);
        if (const auto info = GetFileInfo(path); info && (!newest || info->modified >= newest->time))
            newest = {path, info->modified};
    }
    if (!newest || ReadTextFileUtf8(newest->path).value_or("").find(VersionLine()) == std::string::npos)
        return std::nullopt;
    return newest;
}

} // namespace tolvane
