/*
 * Builds the addresses of the bug report and crash report pages and uploads crash logs. Both pages
 * carry the description of the machine and the last recorded assertion. To tie a log to its page,
 * the same upload name goes to the page and to the upload.
 */
#include "services/crash/bug_report.h"

#include "base/file_system.h"
#include "base/http.h"
#include "base/path.h"
#include "base/product.h"
#include "base/system_info.h"
#include "services/crash/assertions.h"
#include "services/installer/versions.h"
#include "services/servers.h"
#include "services/usage/split_tests.h"

namespace tolvane {
namespace {

constexpr uint64_t Megabytes(uint64_t bytes)
{
    // Divides by 1,048,576 and rounds down: 8,589,934,592 bytes give 8192.
    return bytes >> 20;
}

// The kernel knows a graphics device by its driver, not by its model.
std::string DescribeGraphicsDevices()
{
    const std::string folder = "/sys/class/drm";
    std::string text;
    int index = 0;
    // The pattern takes "card0" but not connectors such as "card0-HDMI-A-1". The driver link is
    // resolved and its last part kept, so a first card run by i915 gives "GPU0:i915".
    for (const std::string& card : LDirectoryIterator(folder, "card?"))
        text += FormatString("GPU%d:%s", index++, GetFileName(GetRealPath(folder + "/" + card + "/device/driver")));
    return text;
}

} // namespace

bool CanReportCrashes()
{
    return HasServer(Server::CrashReports) || HasServer(Server::WebSite);
}

std::string BuildSystemDescription()
{
    return FormatString("&memphys=%d&cpu=%s (%d CPUs)&disp=%s", Megabytes(GetPhysicalMemory()), GetCpuBrandString(),
                        GetProcessorCount(), DescribeGraphicsDevices());
}

void OpenBugReportPage()
{
    // The assertion record comes encoded already and is inserted as it is.
    OpenServerPage(Server::WebSite,
                   FormatString("/software/bug.html?software=%s&version=%sMAC&iid=%U&data=%U&rdf=%s&appbits=64",
                                kProductName, kProductVersion, GetInstallId(), BuildSystemDescription(),
                                BuildCrashReportQuery()));
}

std::string MakeCrashUploadName()
{
    const CalendarTime now = ToUtcTime(GetCurrentTime());
    // The time is UTC, and the random number from 0 to 9999 makes it unlikely that two logs of the
    // same second share a name.
    return FormatString("Mac_%s_%.4d-%.2d-%.2d-%.2d-%.2d-%.2d-%04d.crash", kProductName, now.year, now.month, now.day,
                        now.hour, now.minute, now.second, RandomInt() % 10'000);
}

void OpenCrashReportPage(std::string_view uploadName)
{
    // The parts are joined unencoded and encoded together below, so the server gets them as the
    // single parameter "data".
    const std::string data = (uploadName.empty() ? "" : FormatString("dump=%s&", uploadName)) +
                             FormatString("memfrhp=%d&memfrlg=%d&%s", Megabytes(GetUsableMemory()),
                                          Megabytes(GetFreeMemoryBytes()), BuildSystemDescription());
    OpenServerPage(Server::WebSite,
                   FormatString("/software/bug.html?software=%s&version=%s&xi=AbTermOrHang-Mac%d&iid=%U&data=%U&rdf=%s",
                                kProductName, kProductVersion, GetSystemVersionNumber(), GetInstallId(), data,
                                BuildCrashReportQuery()));
}

HttpResponse UploadCrashLog(LTaskContext& task, const std::string& path, const std::string& uploadName)
{
    const std::optional<std::string> url = BuildServerUrl(Server::CrashReports, "/minidumpupload");
    if (!url)
        return {.failure = "no server for crash reports is set"};
    task.SetStatusText("Uploading crash dump file");
    HttpResponse response = HttpPostMultipartFile(task, *url, path, uploadName, "application/octet-stream");
    // The log is deleted only after a successful upload; after a failure or a cancel it stays for
    // another try.
    if (response.result == TaskResult::Done)
        DeleteFile(path);
    else if (response.result == TaskResult::Failed && response.failure.empty())
        response.failure = "the crash log cannot be read";
    return response;
}

} // namespace tolvane
