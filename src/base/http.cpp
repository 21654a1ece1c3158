#include "base/http.h"

#include "base/c_handle.h"
#include "base/file.h"
#include "base/product.h"
#include "base/text.h"

#include <algorithm>
#include <functional>

#include <curl/curl.h>

namespace tolvane {
namespace {

constexpr long kMaxRedirects = 10;
constexpr size_t kMaxReplyBytes = 1024 * 1024;
constexpr int kCancelCheckMs = 30;
constexpr std::string_view kNotWritten = "it could not be written to the disk";
constexpr std::string_view kNotHttp = "the server's answer is not HTTP";

// One request.
class Transfer {
public:
    // Returning false ends the transfer as a failure.
    using Sink = std::function<bool(std::string_view)>;

    // The time-out is for connecting and for a stall.
    Transfer(const std::string& url, int timeoutMs, HttpLimits limits)
        : m_web(StartsWithNoCase(url, "http:") || StartsWithNoCase(url, "https:")), m_maxBytes(limits.maxBytes),
          m_stallMs(std::max(timeoutMs / 1000, 1) * 1000), m_deadlineMs(std::max(limits.deadlineMs, 1))
    {
        Set(CURLOPT_URL, url.c_str());
        Set(CURLOPT_USERAGENT, FormatString("%s/%s", kProductName, kProductVersion).c_str());
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        Set(CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(url, "https:") ? "https" : "http,https");
        Set(CURLOPT_FOLLOWLOCATION, 1L);
        Set(CURLOPT_MAXREDIRS, kMaxRedirects);
        Set(CURLOPT_FAILONERROR, 1L);
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2});
        Set(CURLOPT_CONNECTTIMEOUT_MS, long{timeoutMs});
        Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        Set(CURLOPT_LOW_SPEED_TIME, long{m_stallMs / 1000});
        Set(CURLOPT_TIMEOUT_MS, long{m_deadlineMs});
        // Refuses a body whose announced length is too long before any of it comes; Run() counts the rest.
        Set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(std::min<uint64_t>(limits.maxBytes, INT64_MAX)));
    }

    CURL* Handle() const { return m_curl.get(); }

    // What comes back is the answer to what is sent, and is named so where it is too large.
    void SetSending() { m_sends = true; }

    template <typename T>
    void Set(CURLoption option, T value)
    {
        curl_easy_setopt(Handle(), option, value);
    }

    HttpResponse Run(LTaskContext& task, const Sink& sink)
    {
        // A server that announces no length, or a false one, is stopped at the first byte too many.
        bool tooLong = false;
        Sink counted = [&, received = uint64_t{0}](std::string_view data) mutable {
            received += data.size();
            tooLong = received > m_maxBytes;
            return !tooLong && sink(data);
        };
        Set(CURLOPT_WRITEDATA, &counted);
        Set(
            CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t size, void* target) {
                return (*static_cast<Sink*>(target))({data, size}) ? size : 0;
            });

        const CHandle<CURLM, curl_multi_cleanup> multi(curl_multi_init());
        curl_multi_add_handle(multi.get(), Handle());
        const TaskResult result = Pump(task, multi.get());
        curl_multi_remove_handle(multi.get(), Handle());

        const int status = int(Info<long>(CURLINFO_RESPONSE_CODE));
        if ((result == TaskResult::Done && status / 100 == 2) || result == TaskResult::Cancelled)
            return {result, status};
        return {.result = TaskResult::Failed, .status = status, .failure = DescribeFailure(status, tooLong)};
    }

    HttpResponse RunIntoBuffer(LTaskContext& task)
    {
        std::string body;
        HttpResponse response = Run(task, [&](std::string_view data) {
            body.append(data);
            return true;
        });
        if (response.result == TaskResult::Done)
            response.body = std::move(body);
        return response;
    }

private:
    template <typename T>
    T Info(CURLINFO info) const
    {
        T value{};
        curl_easy_getinfo(Handle(), info, &value);
        return value;
    }

    TaskResult Pump(LTaskContext& task, CURLM* multi)
    {
        while (!task.IsCancelled()) {
            int count = 0;
            if (curl_multi_perform(multi, &count) != CURLM_OK) {
                m_code = CURLE_FAILED_INIT;
                return TaskResult::Failed;
            }
            if (const auto total = Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T); total > 0)
                task.SetProgress(double(Info<curl_off_t>(CURLINFO_SIZE_DOWNLOAD_T)) / double(total));
            if (count == 0) {
                const CURLMsg* outcome = curl_multi_info_read(multi, &count);
                m_code = outcome ? outcome->data.result : CURLE_FAILED_INIT;
                return m_code == CURLE_OK ? TaskResult::Done : TaskResult::Failed;
            }
            curl_multi_poll(multi, nullptr, 0, kCancelCheckMs, nullptr);
        }
        return TaskResult::Cancelled;
    }

    std::string DescribeFailure(int status, bool tooLong) const
    {
        if (tooLong || m_code == CURLE_FILESIZE_EXCEEDED)
            return FormatString("%s is larger than the %s allowed", m_sends ? "the server's answer" : "it",
                                DescribeByteCount(m_maxBytes));
        switch (m_code) {
        case CURLE_OK:
        case CURLE_HTTP_RETURNED_ERROR:
            return FormatString("the server answered with status %d", status);
        case CURLE_TOO_MANY_REDIRECTS:
            return FormatString("it was redirected more than %d times", kMaxRedirects);
        case CURLE_UNSUPPORTED_PROTOCOL:
            // Also what comes back from a server whose answer has no status line, which would be HTTP/0.9.
            if (m_web && Info<long>(CURLINFO_RESPONSE_CODE) == 0)
                return std::string(kNotHttp);
            return "it was sent to an address that is neither http nor https";
        case CURLE_WEIRD_SERVER_REPLY:
            return std::string(kNotHttp);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return "the server could not be reached";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
            return "the server's certificate was not accepted";
        case CURLE_OPERATION_TIMEDOUT:
            // The one code stands for the deadline and for a stall.
            if (Info<curl_off_t>(CURLINFO_TOTAL_TIME_T) / 1000 >= m_deadlineMs * 9 / 10)
                return FormatString("it did not end within %s", DescribeDuration(m_deadlineMs));
            return FormatString("nothing came for %s", DescribeDuration(m_stallMs));
        case CURLE_WRITE_ERROR:
            return std::string(kNotWritten);
        default:
            return curl_easy_strerror(m_code);
        }
    }

    static std::string DescribeDuration(int ms)
    {
        return ms < 120'000 ? FormatString("%d s", ms / 1000) : FormatString("%d min", ms / 60'000);
    }

    CHandle<CURL, curl_easy_cleanup> m_curl{curl_easy_init()};
    bool m_web; // the address is http or https
    uint64_t m_maxBytes;
    int m_stallMs;
    int m_deadlineMs;
    CURLcode m_code = CURLE_OK;
    bool m_sends = false;
};

} // namespace

HttpResponse HttpGetToFile(LTaskContext& task, const std::string& url, const std::string& path, HttpLimits limits)
{
    FileWriter file(path, FileWriter::Mode::Replace);
    if (!file.Ok())
        return {.failure = std::string(kNotWritten)};
    const auto write = [&](std::string_view data) { return file.Write(data); };
    HttpResponse response = Transfer(url, kHttpTimeoutMs, limits).Run(task, write);
    if (response.result == TaskResult::Done && !file.Close())
        return {.status = response.status, .failure = std::string(kNotWritten)};
    return response;
}

HttpResponse HttpGetToBuffer(LTaskContext& task, const std::string& url, size_t maxBytes, int timeoutMs)
{
    return Transfer(url, timeoutMs, {maxBytes, timeoutMs}).RunIntoBuffer(task);
}

HttpResponse HttpPostForm(LTaskContext& task, const std::string& url, const std::string& form, int timeoutMs)
{
    Transfer transfer(url, timeoutMs, {kMaxReplyBytes, timeoutMs});
    transfer.SetSending();
    transfer.Set(CURLOPT_POSTFIELDS, form.c_str());
    return transfer.RunIntoBuffer(task);
}

HttpResponse HttpPostMultipartFile(LTaskContext& task, const std::string& url, const std::string& path,
                                   const std::string& fileName, const std::string& contentType, int timeoutMs)
{
    Transfer transfer(url, timeoutMs, {kMaxReplyBytes, timeoutMs});
    transfer.SetSending();
    const CHandle<curl_mime, curl_mime_free> form(curl_mime_init(transfer.Handle()));
    curl_mimepart* part = curl_mime_addpart(form.get());
    if (curl_mime_filedata(part, path.c_str()) != CURLE_OK)
        return {};
    curl_mime_name(part, "file");
    curl_mime_filename(part, fileName.c_str());
    curl_mime_type(part, contentType.c_str());
    transfer.Set(CURLOPT_MIMEPOST, form.get());
    return transfer.RunIntoBuffer(task);
}

HttpResponse AfterRetry(const HttpResponse& first, HttpResponse second)
{
    if (second.result == TaskResult::Failed && !first.failure.empty() && first.failure != second.failure)
        second.failure = second.failure.empty() ? first.failure : first.failure + "; " + second.failure;
    return second;
}

std::string DescribeDownloadFailure(std::string_view text, const HttpResponse& response)
{
    return response.failure.empty() ? std::string(text) : FormatString("%s: %s", text, response.failure);
}

} // namespace tolvane
