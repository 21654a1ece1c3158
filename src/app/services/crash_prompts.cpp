#include "app/services/crash_prompts.h"

#include "gui/core/message_box.h"
#include "gui/core/progress_window.h"
#include "services/crash/bug_report.h"
#include "services/crash/crash_handler.h"
#include "services/servers.h"

namespace tolvane {
namespace {

constexpr std::string_view kTitle = "Abnormal Termination Detected";

void UploadCrashReport(LWindow* owner, const std::optional<CrashLog>& log)
{
    const std::string uploadName = log && HasServer(Server::CrashReports) ? MakeCrashUploadName() : "";
    OpenCrashReportPage(uploadName);
    if (uploadName.empty())
        return;
    HttpResponse upload;
    LProgressWindow("Uploading Crash Dump File").RunModal(owner, [&](LTaskContext& task) {
        upload = UploadCrashLog(task, log->path, uploadName);
        return upload.result;
    });
    // The log stays, so that the next report can send it.
    if (upload.result == TaskResult::Failed)
        LMessageBox(owner, DescribeDownloadFailure("The crash report could not be sent", upload) + ".", kTitle).Run();
}

void OfferToReport(LWindow* owner, const std::optional<CrashLog>& log)
{
    if (LMessageBox::AskFirstButton(owner,
                                    "Oops! Tolvane had an abnormal termination. Help us fix this problem by clicking "
                                    "'Report Bug' below and entering a bug report for our developers.\r\n\r\n"
                                    "We appreciate your help!",
                                    kTitle, "Report Bug", "No"))
        UploadCrashReport(owner, log);
}

} // namespace

void AskAboutLastRun(LWindow* owner)
{
    LMessageBox box(owner,
                    "Did Tolvane hang or crash when last run?\r\n\r\nClick 'It Crashed' if Tolvane failed. Click "
                    "'Something Else' if it was because of something else (a hard logoff for example) or if you did "
                    "not notice anything wrong or don't remember.",
                    kTitle);
    box.buttons = {"It Crashed", "Something Else"};
    box.escapeButton = 2;
    if (box.Run() == 1)
        OfferToReport(owner, FindNewestCrashLog());
}

void ShowCrashReportPrompt()
{
    // The log was written before this process started; an older one is that of another crash.
    constexpr int64_t kOldestLogSeconds = 10;
    std::optional<CrashLog> log = FindNewestCrashLog();
    if (log && log->time < GetCurrentTime() - kOldestLogSeconds)
        log.reset();
    OfferToReport(nullptr, log);
}

} // namespace tolvane
