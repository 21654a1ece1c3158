// Bug reports: a page of the web site with a description of the machine, and the crash log for the crash server.
#pragma once

#include "base/http.h"
#include "base/task_context.h"

#include <string>

namespace tolvane {

// Whether a report of a crash would go anywhere.
bool CanReportCrashes();

// "&memphys=...&cpu=...&disp=...", not encoded.
std::string BuildSystemDescription();

// For the menu's command.
void OpenBugReportPage();

// A new name under which the server is to keep a log.
std::string MakeCrashUploadName();

// The name is empty when no log follows.
void OpenCrashReportPage(std::string_view uploadName);

// Deletes the log once the server has it; otherwise the response says why it does not.
HttpResponse UploadCrashLog(LTaskContext& task, const std::string& path, const std::string& uploadName);

} // namespace tolvane
