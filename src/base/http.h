// The HTTP client. It speaks http and verified https only, and follows redirects. A status other than 2xx is a failure.
#pragma once

#include "base/task_context.h"

#include <string>

namespace tolvane {

// For connecting, and for a transfer that has stalled; by default also for the whole of a small request below.
constexpr int kHttpTimeoutMs = 60'000;

// What one download may take. A server that sends more, or takes longer, fails it: nothing it does can fill the disk or
// keep a job waiting, whether or not anybody is there to press Cancel.
struct HttpLimits {
    uint64_t maxBytes = 0;
    int deadlineMs = 0; // for the whole transfer, from connecting to the last byte, redirects included
};

struct HttpResponse {
    TaskResult result = TaskResult::Failed;
    int status = 0;   // 0 when no answer came
    std::string body; // empty unless the result is Done
    // Why it failed, as words that can follow "failed: ", such as "the server answered with status 404"; set
    // whenever the result is Failed, including when the file could not be written.
    std::string failure;
};

// The outcome of a second try, which tells what went wrong in both when it fails too.
HttpResponse AfterRetry(const HttpResponse& first, HttpResponse second);

// The caller's words for a failed download, followed by its reason where there is one.
std::string DescribeDownloadFailure(std::string_view text, const HttpResponse& response);

// Reports progress. The file appears only when it is complete. The response has no body.
HttpResponse HttpGetToFile(LTaskContext& task, const std::string& url, const std::string& path, HttpLimits limits);

// For these, the time-out is for the whole transfer.

// A longer body is a failure.
HttpResponse HttpGetToBuffer(LTaskContext& task, const std::string& url, size_t maxBytes,
                             int timeoutMs = kHttpTimeoutMs);

// The form is URL-encoded already (BuildQueryString).
HttpResponse HttpPostForm(LTaskContext& task, const std::string& url, const std::string& form,
                          int timeoutMs = kHttpTimeoutMs);

// Sends the file as one multipart/form-data part named "file".
HttpResponse HttpPostMultipartFile(LTaskContext& task, const std::string& url, const std::string& path,
                                   const std::string& fileName, const std::string& contentType,
                                   int timeoutMs = kHttpTimeoutMs);

} // namespace tolvane
