#include "services/notifications/push_notifications.h"

#include "base/encoding.h"
#include "base/file.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/http.h"
#include "base/path.h"
#include "services/installer/versions.h"
#include "services/servers.h"

#include <algorithm>

namespace tolvane {
namespace {

using Notice = LPushNotificationData;

constexpr std::string_view kSection = "PushNotifications";
constexpr Setting<int64_t> kPolled{kSection, "Polled"};
constexpr int64_t kSecondsBetweenDownloads = 7 * kSecondsPerDay;
constexpr int64_t kSecondsUntilReminder = kSecondsPerDay / 2;
constexpr size_t kMostListBytes = 1 << 20;

// The maker's servers know this build by the name of the system that its counterpart runs on, as in the paths of its
// packages. A notice may also be written for Linux alone.
constexpr std::string_view kPlatformToken = "mac";
constexpr std::string_view kLinuxToken = "linux";

constexpr std::string_view kKnownKeys[] = {"id",      "os",        "osmin",    "osmax",   "appmin",    "appmax",
                                           "svnmin",  "svnmax",    "datemin",  "datemax", "vital",     "body",
                                           "btn1act", "btn1label", "btn1data", "btn2act", "btn2label", "btn2data"};

bool UnderstandsAll(std::string_view vitalKeys)
{
    for (const std::string_view key : Split(vitalKeys, ',')) {
        if (key.empty())
            break;
        if (std::ranges::count(kKnownKeys, key) == 0)
            return false;
    }
    return true;
}

Notice::Range ReadRange(LStringMap& fields, const std::string& name)
{
    const std::string& most = fields[name + "max"];
    return {ParseInt(fields[name + "min"]), most.empty() ? INT64_MAX : ParseInt(most)};
}

// A notice for Linux limits the kernel's version. The limits of any other notice are versions of the other system, all
// of them older than this one: it passes every lowest version and no highest.
Notice::Range ReadSystemVersions(LStringMap& fields)
{
    const Notice::Range range = ReadRange(fields, "os");
    if (fields["os"] == kLinuxToken)
        return range;
    constexpr Notice::Range kNone{1, 0};
    return range.most == INT64_MAX ? Notice::Range() : kNone;
}

Notice::Range ReadDates(LStringMap& fields)
{
    const LDateTime last = ParseDateTime(fields["datemax"], "23:59:59").value_or(0);
    return {ParseDateTime(fields["datemin"], "00:00:00").value_or(0), last == 0 ? INT64_MAX : last};
}

// The list comes from the network, so it may name nothing but a web page or a program.
Notice::Button ReadButton(LStringMap& fields, const std::string& name)
{
    const std::string& action = fields[name + "act"];
    const std::string& data = fields[name + "data"];
    const std::string label(CutUtf8(fields[name + "label"]));
    if (action.empty())
        return {};
    if (action == "later")
        return {Notice::Action::Later, label};
    if (action == "webpage" && IsWebAddress(data))
        return {Notice::Action::WebPage, label, data};
    if (const std::string program = ParseQueryString(data)["key"]; action == "install" && IsPlainFileName(program))
        return {Notice::Action::Install, label, program};
    return {Notice::Action::Unknown, label};
}

std::optional<Notice> ParsePushNotificationEntry(std::string_view line)
{
    LStringMap fields = ParseQueryString(line);
    const Notice notice{
        .id = std::string(CutUtf8(fields["id"])),
        .forThisPlatform = fields["os"].empty() || fields["os"] == kPlatformToken || fields["os"] == kLinuxToken,
        .systemVersions = ReadSystemVersions(fields),
        .programVersions = ReadRange(fields, "app"),
        .buildNumbers = ReadRange(fields, "svn"),
        .times = ReadDates(fields),
        .body = std::string(CutUtf8(fields["body"])),
        .buttons = {ReadButton(fields, "btn1"), ReadButton(fields, "btn2")},
    };
    if (!IsPlainFileName(notice.id) || notice.body.empty() || !UnderstandsAll(fields["vital"]))
        return std::nullopt;
    return notice;
}

LSettingsKey KeyOf(const Notice& notice)
{
    return LSettingsKey(kSection).SubKey(notice.id);
}

void Mark(const Notice& notice, std::string_view name, std::string_view otherName, LDateTime now)
{
    KeyOf(notice).SetValue(name, IntToString(now));
    KeyOf(notice).DeleteValue(otherName);
}

} // namespace

std::vector<Notice> ParsePushNotifications(std::string_view list)
{
    const std::string text = ReplaceAll(ReplaceAll(list, "\r\n", "\n"), "\n\r", "\n");
    std::vector<Notice> notices;
    for (const std::string_view line : SplitLines(text)) {
        if (line.empty())
            break;
        if (std::optional<Notice> notice = ParsePushNotificationEntry(line))
            notices.push_back(std::move(*notice));
    }
    return notices;
}

std::vector<Notice> FetchPushNotifications(LTaskContext& task, LDateTime now)
{
    const std::optional<std::string> url = BuildServerUrl(Server::Components, "/components/notifications/tolvane.txt");
    if (!url)
        return {};
    const std::string copy = PathCombine(GetProductSupportFolderPath(), "notifications-en.txt");
    if (kPolled.Get() > 0 && kPolled.Get() >= now - kSecondsBetweenDownloads)
        return ParsePushNotifications(ReadTextFileUtf8(copy).value_or(""));

    const HttpResponse response = HttpGetToBuffer(task, *url, kMostListBytes);
    if (response.result != TaskResult::Cancelled)
        kPolled.Set(now);
    if (response.result != TaskResult::Done || !CreateFolderRecursive(GetFolderPath(copy)) ||
        !WriteWholeFile(copy, response.body))
        return {};
    return ParsePushNotifications(response.body);
}

bool IsPushNotificationDue(const Notice& notice, LDateTime now)
{
    const LDateTime putOff = ParseNumber(KeyOf(notice).GetValue("RemindLater"));
    if (ParseNumber(KeyOf(notice).GetValue("Viewed")) > 0 || (putOff > 0 && now - kSecondsUntilReminder < putOff))
        return false;
    return notice.forThisPlatform && notice.systemVersions.Contains(GetSystemVersionNumber()) &&
           notice.programVersions.Contains(GetProductVersionNumber()) && notice.buildNumbers.Contains(kBuildNumber) &&
           notice.times.Contains(now);
}

void MarkPushNotificationViewed(const Notice& notice, LDateTime now)
{
    Mark(notice, "Viewed", "RemindLater", now);
}

void MarkPushNotificationRemindLater(const Notice& notice, LDateTime now)
{
    Mark(notice, "RemindLater", "Viewed", now);
}

} // namespace tolvane
