/*
 * Keeps one record of a failed assertion in the settings, each new one replacing the last, and
 * turns its text and thread name into a query value for the bug report page.
 */
#include "services/crash/assertions.h"

#include "base/date_time.h"
#include "base/encoding.h"
#include "base/format.h"
#include "base/settings.h"

#include <array>
#include <cstdlib>
#include <execinfo.h>
#include <memory>
#include <sys/prctl.h>

namespace tolvane {
namespace {

constexpr std::string_view kSection = "RDF";
constexpr int kStackLines = 6;

std::string DumpThreadStack()
{
    // The first frame is this function itself. One extra is captured and then dropped, which
    // leaves up to 6 lines.
    std::array<void*, kStackLines + 1> frames{};
    const int count = backtrace(frames.data(), frames.size());
    // The lines are one block of memory, so a single free releases them all.
    const std::unique_ptr<char*, decltype(&std::free)> lines(backtrace_symbols(frames.data(), count), std::free);
    return lines && count > 1 ? Join(LStringList(lines.get() + 1, lines.get() + count), "\n") : "";
}

std::string CurrentThreadName()
{
    char name[17] = {};
    return prctl(PR_GET_NAME, name) == 0 && *name ? name : "Unnamed";
}

} // namespace

void RecordAssertion(std::string_view text)
{
    SetSettings(kSection, {{"ID", std::string(text.empty() ? "Unknown" : text)},
                           {"Time", IntToString(GetCurrentTime())},
                           {"Thread", CurrentThreadName()},
                           {"CallStack", DumpThreadStack()}});
}

void ReportAssertion(std::string_view source, int64_t number)
{
    RecordAssertion(FormatString("%s: %d", source, number));
}

std::string BuildCrashReportQuery()
{
    if (GetSettingInt64(kSection, "Time") == 0)
        return {};
    // The whole text is encoded again because it becomes the value of one parameter; its own "&"
    // and "=" would otherwise split the outer query.
    return UrlEncode(FormatString("id=%U&th=%U&cs=", GetSetting(kSection, "ID"), GetSetting(kSection, "Thread")));
}

} // namespace tolvane
