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

// One request.
class Transfer {
public:
    // Returning false ends the transfer as a failure.
    using Sink = std::function<bool(std::string_view)>;

    // The time-out is for connecting and for a stall.
    Transfer(const std::string& url, int timeoutMs, HttpLimits limits) : m_maxBytes(limits.maxBytes)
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
        Set(CURLOPT_LOW_SPEED_TIME, long{std::max(timeoutMs / 1000, 1)});
        Set(CURLOPT_TIMEOUT_MS, long{std::max(limits.deadlineMs, 1)});
        // Refuses a body whose announced length is too long before any of it comes; Run() counts the rest.
        Set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(std::min<uint64_t>(limits.maxBytes, INT64_MAX)));
    }

    CURL* Handle() const { return m_curl.get(); }

    template <typename T>
    void Set(CURLoption option, T value)
    {
        curl_easy_setopt(Handle(), option, value);
    }

    HttpResponse Run(LTaskContext& task, const Sink& sink)
    {
        // A server that announces no length, or a false one, is stopped at the first byte too many.
        Sink counted = [&, received = uint64_t{0}](std::string_view data) mutable {
            received += data.size();
            return received <= m_maxBytes && sink(data);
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
        return {result == TaskResult::Done && status / 100 != 2 ? TaskResult::Failed : result, status};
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

    TaskResult Pump(LTaskContext& task, CURLM* multi) const
    {
        while (!task.IsCancelled()) {
            int count = 0;
            if (curl_multi_perform(multi, &count) != CURLM_OK)
                return TaskResult::Failed;
            if (const auto total = Info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T); total > 0)
                task.SetProgress(double(Info<curl_off_t>(CURLINFO_SIZE_DOWNLOAD_T)) / double(total));
            if (count == 0) {
                const CURLMsg* outcome = curl_multi_info_read(multi, &count);
                return outcome && outcome->data.result == CURLE_OK ? TaskResult::Done : TaskResult::Failed;
            }
            curl_multi_poll(multi, nullptr, 0, kCancelCheckMs, nullptr);
        }
        return TaskResult::Cancelled;
    }

    CHandle<CURL, curl_easy_cleanup> m_curl{curl_easy_init()};
    uint64_t m_maxBytes;
};

} // namespace

TaskResult HttpGetToFile(LTaskContext& task, const std::string& url, const std::string& path, HttpLimits limits)
{
    FileWriter file(path, FileWriter::Mode::Replace);
    if (!file.Ok())
        return TaskResult::Failed;
    const auto write = [&](std::string_view data) { return file.Write(data); };
    if (const TaskResult result = Transfer(url, kHttpTimeoutMs, limits).Run(task, write).result;
        result != TaskResult::Done)
        return result;
    return file.Close() ? TaskResult::Done : TaskResult::Failed;
}

HttpResponse HttpGetToBuffer(LTaskContext& task, const std::string& url, size_t maxBytes, int timeoutMs)
{
    return Transfer(url, timeoutMs, {maxBytes, timeoutMs}).RunIntoBuffer(task);
}

HttpResponse HttpPostForm(LTaskContext& task, const std::string& url, const std::string& form, int timeoutMs)
{
    Transfer transfer(url, timeoutMs, {kMaxReplyBytes, timeoutMs});
    transfer.Set(CURLOPT_POSTFIELDS, form.c_str());
    return transfer.RunIntoBuffer(task);
}

HttpResponse HttpPostMultipartFile(LTaskContext& task, const std::string& url, const std::string& path,
                                   const std::string& fileName, const std::string& contentType, int timeoutMs)
{
    Transfer transfer(url, timeoutMs, {kMaxReplyBytes, timeoutMs});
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

} // namespace tolvane
