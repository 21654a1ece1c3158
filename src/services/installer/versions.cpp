#include "services/installer/versions.h"

#include "base/http.h"
#include "base/product.h"
#include "base/system_info.h"
#include "services/servers.h"

#include <cmath>

namespace tolvane {
namespace {

constexpr size_t kMostReplyBytes = 2047;
constexpr int kReplyTimeoutMs = 17'048;

// "version=15.10&info=<url>&download=<url>", with the keys in this order.
std::optional<VersionCheckResult> ParseReply(std::string_view reply)
{
    std::vector<std::string_view> values;
    for (const std::string_view key : {"version=", "info=", "download="}) {
        if (reply.find(key) == std::string_view::npos)
            return std::nullopt;
        reply = SkipPast(reply, key);
        values.push_back(reply.substr(0, reply.find('&')));
        reply.remove_prefix(values.back().size());
    }
    const int version = ParseVersionNumber(values[0]);
    if (version == 0)
        return std::nullopt;
    return VersionCheckResult{version, std::string(IsWebAddress(values[1]) ? Trim(values[1]) : "")};
}

} // namespace

int ParseVersionNumber(std::string_view text)
{
    constexpr double kLargest = 1e6;
    const double version = StringToDouble(text).value_or(0);
    return version > 0 && version < kLargest ? static_cast<int>(std::lround(version * 100)) : 0;
}

int GetProductVersionNumber()
{
    return ParseVersionNumber(kProductVersion);
}

int GetSystemVersionNumber()
{
    const std::string version = GetSystemVersion();
    return ParseInt(version) * 100 + ParseInt(SkipPast(version, "."));
}

TaskResult CheckVersionWorker(LTaskContext& task, VersionCheckResult& result)
{
    task.SetStatusText("Checking for updated version...", 0);
    task.SetStatusText("This should be quick. Please wait a moment...", 1);
    task.SetProgress(0);
    const std::optional<std::string> url = BuildServerUrl(Server::Components, "/versions/tolvane_mac.txt");
    if (!url)
        return TaskResult::Failed;

    const HttpResponse response = HttpGetToBuffer(task, *url, kMostReplyBytes, kReplyTimeoutMs);
    if (response.result != TaskResult::Done)
        return response.result;
    const std::optional<VersionCheckResult> reply = ParseReply(response.body);
    if (!reply)
        return TaskResult::Failed;
    result = *reply;
    task.SetProgress(1);
    return TaskResult::Done;
}

bool TakeStartupVersionCheck(LDateTime now)
{
    constexpr Setting<bool> kRequested{"Settings", "VersionCheckAfterCrash"};
    constexpr Setting<int64_t> kLastRequestedCheck{"Settings", "LastCrashCheck"};
    constexpr int64_t kRequestPause = 28 * kSecondsPerDay;
    constexpr int kYoungMonths = 6;
    constexpr int kOldMonths = 18;

    if (!HasServer(Server::Components))
        return false;
    const bool requested = kRequested.Get();
    kRequested.Delete();
    if (requested &&
        (now > AddDaysToTime(GetBuildDate(), kYoungMonths) || kLastRequestedCheck.Get() < now - kRequestPause)) {
        kLastRequestedCheck.Set(now);
        return true;
    }
    return now >= AddDaysToTime(GetBuildDate(), kOldMonths) && kCheckedSystemVersion.Get() != GetSystemVersionNumber();
}

} // namespace tolvane
